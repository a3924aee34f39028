// "Hearmap with WSJT-X feed" on Windows: one such start at a time; hearmap-feed.exe started without
// a window, in a job that ends it when the launcher's handle to the job closes (when the launcher
// ends, however it ends: Hearmap closed, Hearmap ended from the Task Manager or crashed, the
// launcher itself ended), and then Hearmap, waited for; a feed that ends while Hearmap runs is
// told. Programs started by hand, other feeds among them, are never touched.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Whether this is the one start with the feed of the user's session; when it is, it stays so
// until the process ends. A start that is not says so in a message box.
bool first_start_with_feed();
void say_already_running();

struct FeedWatch;  // what the reader of the feed's messages has seen of them

struct HiddenFeed {
    HANDLE job = nullptr;      // the feed's job; closing it ends the feed
    HANDLE process = nullptr;  // the feed itself
    HANDLE stop = nullptr;     // the event that asks it to stop (it ends as on Ctrl+Break)
    bool in_job = false;       // false where the system refused the job (the feed is then ended by its handle)
    std::string problem;       // why it could not start; empty when it runs
    FeedWatch* watch = nullptr;
};

// Starts "hearmap-feed.exe ARGUMENTS" from the working directory, hidden, its standard error (and
// output) read through a pipe and appended to the file `messages_path` for as long as the launcher
// runs, after a line that marks the start (the file moved aside first when it has grown past its
// bound). Returns once the feed says it is ready, once it has ended (the problem is then its own
// line), or after `wait_ms` when it does neither (it then runs on).
HiddenFeed start_hidden_feed(const std::vector<std::string>& arguments, const std::string& messages_path,
                             DWORD wait_ms);

// Ends the feed: asks it to stop, so that it ends as on Ctrl+Break (its icon taken out of the
// notification area), and after a few seconds closes its job, what ending the launcher does too.
void end_feed(HiddenFeed& feed);

// Tells the user in a message box why the feed could not start and that Hearmap starts without
// it; returns when the box is answered.
void say_feed_cannot_start(const std::string& problem, const std::string& options_file);

// Starts hearmap.exe from the working directory and waits for it to end, watching the feed that
// runs beside it: when the feed ends first, a message box says so with its last message, and
// Hearmap runs on. Hearmap's exit status, or 1 when it cannot start (said in a message box).
int run_hearmap_and_wait(HiddenFeed& feed, const std::string& messages_file);
