// "Hearmap with WSJT-X feed" on Windows: hearmap-feed.exe started without a window, in a job that
// ends it when the launcher's handle to the job closes (when the launcher ends, however it ends:
// Hearmap closed, Hearmap ended from the Task Manager or crashed, the launcher itself ended), and
// then Hearmap, waited for. Programs started by hand, other feeds among them, are never touched.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct HiddenFeed {
    HANDLE job = nullptr;      // the feed's job; closing it ends the feed
    HANDLE process = nullptr;  // the feed itself
    HANDLE stop = nullptr;     // the event that asks it to stop (it ends as on Ctrl+Break)
    bool in_job = false;       // false where the system refused the job (the feed is then ended by its handle)
    std::string problem;       // why it could not start; empty when it runs
};

// Starts "hearmap-feed.exe ARGUMENTS" from the working directory, hidden, its standard error (and
// output) read through a pipe and copied into the file `messages_path` for as long as the launcher
// runs. Returns once the feed says it is ready, once it has ended (the problem is then its own
// line), or after `wait_ms` when it does neither (it then runs on).
HiddenFeed start_hidden_feed(const std::vector<std::string>& arguments, const std::string& messages_path,
                             DWORD wait_ms);

// Ends the feed: asks it to stop, so that it ends as on Ctrl+Break (its icon taken out of the
// notification area), and after a few seconds closes its job, what ending the launcher does too.
void end_feed(HiddenFeed& feed);

// Tells the user in a message box why the feed could not start and that Hearmap starts without
// it; returns when the box is answered.
void say_feed_cannot_start(const std::string& problem, const std::string& options_file);

// Starts hearmap.exe from the working directory and waits for it to end. Its exit status, or 1
// when it cannot start (said in a message box).
int run_hearmap_and_wait();
