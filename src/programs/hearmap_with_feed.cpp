// hearmap-with-feed.exe ("Hearmap with WSJT-X feed" in the Start menu): starts the feed hidden with
// the options of feed-options.txt, then Hearmap, and ends when Hearmap ends, taking its feed
// with it. A feed that cannot start says why in a message box, and Hearmap starts without it; one
// that ends while Hearmap runs is told, and Hearmap runs on. A second start while one runs says
// so and leaves the first alone.
#include <windows.h>

#include "launcher/feed_options.h"
#include "launcher/feed_launch_win32.h"
#include "base/program_folder_win32.h"

// How long the feed may take to say it is ready before Hearmap starts anyway.
constexpr DWORD feed_start_wait_ms = 10000;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    work_in_program_folder();
    if (!first_start_with_feed()) {
        say_already_running();
        return 1;
    }
    HiddenFeed feed =
        start_hidden_feed(read_feed_arguments(feed_options_file_name), feed_messages_file_name, feed_start_wait_ms);
    if (!feed.problem.empty()) say_feed_cannot_start(feed.problem, feed_options_file_name);
    const int status = run_hearmap_and_wait(feed, feed_messages_file_name);
    end_feed(feed);
    return status;
}
