// The feed's options as the one-step start ("Hearmap with WSJT-X feed") keeps them: a plain text
// file beside Hearmap.SET that the user edits, and what the feed says on standard error while it
// starts, read to tell "ready" from "could not start".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Beside Hearmap.SET, in the program's folder: the options the user writes, and what the feed
// said while it ran, appended to at each start after a line that marks the start. Past
// feed_messages_limit bytes the messages are moved to the old messages' file at the next start
// (the one before goes), so that they stay bounded.
inline const std::string feed_options_file_name = "feed-options.txt";
inline const std::string feed_messages_file_name = "feed-messages.txt";
inline const std::string feed_old_messages_file_name = "feed-messages-old.txt";
constexpr uint64_t feed_messages_limit = 1 << 20;

// The line that marks a start in the messages file: when (a UTC time as text) and with which
// arguments the feed starts, ending in CR LF.
std::string feed_start_line(const std::string& utc_time, const std::vector<std::string>& arguments);

// The arguments of the options text: one option a line, with its value (where it takes one) after
// the first blank, taken as it stands to the end of the line, so that a path with blanks needs no
// quotes ("--follow C:\Users\Jo Smith\AppData\Local\WSJT-X\ALL.TXT"). '#' begins a comment to the
// end of its line; blanks around an option and its value and empty lines do not count. A UTF-8
// byte order mark at the start (older Notepads write one) is passed over. No options at all leave
// the feed its own default, WSJT-X's UDP server at 127.0.0.1:2237.
std::vector<std::string> feed_arguments_of(std::string_view text);

// The arguments of the options file `path`; none when there is no such file.
std::vector<std::string> read_feed_arguments(const std::string& path);

// A command line that gives a program built with the usual C runtime exactly these arguments:
// each argument quoted where it holds a blank, a tab or a double quote (or is empty), with the
// backslashes before a quote and at the end of a quoted argument doubled, as that runtime splits
// its command line.
std::string command_line_of(const std::vector<std::string>& arguments);

// What the feed has said on standard error, read from its start to its end. It says "hearmap-feed: appending to
// ..." once every source is ready; a feed that cannot start says why in a line of its own
// ("hearmap-feed: UDP port 2237 ... is in use by another program; ...") and ends.
class FeedStartReport {
public:
    void add(std::string_view bytes);
    void finish();  // the feed's standard error ended: a last line without its line break counts too
    bool ready() const { return ready_; }
    // The reason the feed gave, for a feed that ended before it was ready: its last line that
    // begins "hearmap-feed: " (a usage message follows the reason with lines of its own), else
    // its first line; empty when it said nothing.
    std::string reason() const;
    // Its last line that is not blank, for a feed that ended later: what it said last.
    const std::string& last_line() const { return last_line_; }

private:
    void take_line(std::string line);
    std::string partial_;
    std::string first_line_, last_own_line_, last_line_;
    bool ready_ = false;
};
