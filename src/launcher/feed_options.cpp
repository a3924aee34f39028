/*
 * Turns the user's options text into an argument list, quotes such a list into one command line,
 * and sorts what the started feed prints into readiness and reasons for failure. feed_start_line
 * quotes through command_line_of too, so the messages file shows the arguments as the command
 * carries them. FeedStartReport takes the output in pieces of any size: add cuts them into lines,
 * finish takes the unfinished rest, and take_line alone sets what ready, reason and last_line
 * report.
 */
#include "launcher/feed_options.h"

#include <fstream>
#include <iterator>

namespace {

// The line feed is left out because the text is split at it first; the carriage return counts, so
// files with CR LF need no treatment of their own.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

const std::string own_prefix = "hearmap-feed: ";
// The feed's ready line must begin with exactly these words, or ready() stays false.
const std::string ready_prefix = own_prefix + "appending to ";

}  // namespace

std::vector<std::string> feed_arguments_of(std::string_view text) {
    const std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (text.substr(0, byte_order_mark.size()) == byte_order_mark) text.remove_prefix(byte_order_mark.size());
    std::vector<std::string> arguments;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // The comment goes before the blanks do, so "--udp 2237  # shack" leaves "--udp 2237", and
        // a line of comment alone becomes empty.
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        size_t blank = 0;
        while (blank < line.size() && !is_blank(line[blank])) ++blank;
        arguments.emplace_back(line.substr(0, blank));
        const std::string_view value = trimmed(line.substr(blank));
        if (!value.empty()) arguments.emplace_back(value);
    }
    return arguments;
}

std::vector<std::string> read_feed_arguments(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return feed_arguments_of(text);
}

std::string command_line_of(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += argument;
            continue;
        }
        line += '"';
        // A run of backslashes is held back until the character after it is known: one backslash
        // before a quote is written as three and then the quote, one before a letter stays one.
        size_t backslashes = 0;
        for (const char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes count as such unless a quote follows them: then each stands for half.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');  // before the closing quote
        line += '"';
    }
    return line;
}

void FeedStartReport::add(std::string_view bytes) {
    partial_.append(bytes);
    size_t end;
    while ((end = partial_.find('\n')) != std::string::npos) {
        std::string line = partial_.substr(0, end);
        partial_.erase(0, end + 1);
        take_line(std::move(line));
    }
}

void FeedStartReport::finish() {
    if (!partial_.empty()) take_line(std::move(partial_));
    partial_.clear();
}

std::string feed_start_line(const std::string& utc_time, const std::vector<std::string>& arguments) {
    std::string line = "---- " + utc_time + ": Hearmap with the feed starts hearmap-feed.exe";
    if (!arguments.empty()) line += " " + command_line_of(arguments);
    return line + "\r\n";
}

void FeedStartReport::take_line(std::string line) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (!trimmed(line).empty()) last_line_ = line;
    if (line.compare(0, ready_prefix.size(), ready_prefix) == 0) ready_ = true;
    // An empty first line leaves this empty, so the next line takes its place.
    if (first_line_.empty()) first_line_ = line;
    if (line.compare(0, own_prefix.size(), own_prefix) == 0) last_own_line_ = line;
}

std::string FeedStartReport::reason() const {
    if (!last_own_line_.empty()) return last_own_line_;
    return first_line_;
}
