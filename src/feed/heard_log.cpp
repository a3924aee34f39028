#include "feed/heard_log.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "feed/heard_record.h"
#include "feed/utc_day.h"

int64_t system_utc_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

size_t extension_start(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || dot <= name_start ? path.size() : dot;  // no extension; ".log" is a name
}

std::string day_log_name(const std::string& path, UtcDay day, int serial, size_t extension_at) {
    const size_t dot = extension_at <= path.size() ? extension_at : extension_start(path);
    std::string suffix = "-" + date_text(day);
    if (serial > 1) suffix += "-" + std::to_string(serial);
    return path.substr(0, dot) + suffix + path.substr(dot);
}

UtcDay day_of_decode(const Decode& decode, int64_t now) {
    if (decode.day != unknown_day) return decode.day;
    const UtcDay today = day_of_moment(now);
    const bool just_after_midnight = second_of_moment(now) < day_edge_seconds;
    const bool just_before_midnight = decode.seconds_of_day >= 86400 - day_edge_seconds;
    return just_after_midnight && just_before_midnight ? today - 1 : today;
}

int64_t system_steady_milliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

// How old the last look at the log's name may be before a write: a log deleted, moved aside or
// replaced by someone else is noticed before the first record of a decoder's next burst (a
// period's decodes come within milliseconds), and within this time in a flood, where a look at
// every record would cost a quarter of the feed's time.
constexpr int64_t name_check_ms = 100;
// How often, at most, the count of waiting records is said while writing has stopped.
constexpr int64_t waiting_said_every_s = 60;
// The longest end of a log, after its last line break, that is cut off as a record cut short; a
// record is never near this long, so a longer line is no record of the feed's and stays.
constexpr uint64_t longest_unfinished_record = 4096;

// Reads `bytes.size()` bytes at `offset`.
bool read_exactly(PlatformFileHandle handle, uint64_t offset, std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        int32_t failure = 0;
        const int64_t got = platform_read_at(handle, offset + done, reinterpret_cast<uint8_t*>(&bytes[done]),
                                             bytes.size() - done, failure);
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

std::string records_text(uint64_t count) { return std::to_string(count) + (count == 1 ? " record" : " records"); }
std::string that_waited(uint64_t count) {
    return records_text(count) + (count == 1 ? " that waited is" : " that waited are");
}

}  // namespace

HeardLog::HeardLog(std::string path, std::string version, bool rotate, UtcClock clock, SteadyClock steady,
                   size_t waiting_bound, size_t extension_at)
    : path_(std::move(path)),
      version_(std::move(version)),
      rotate_(rotate),
      clock_(std::move(clock)),
      steady_(std::move(steady)),
      waiting_bound_(waiting_bound > 0 ? waiting_bound : 1),
      extension_at_(extension_at <= path_.size() ? extension_at : extension_start(path_)) {}

HeardLog::~HeardLog() { close_file(); }

void HeardLog::close_file() {
    platform_close(handle_);
    handle_ = no_platform_file;
}

std::string HeardLog::open() { return open_file(); }

// Opens the log named by the path and makes it ready for the next record:
// - a new or empty file, or one that holds only part of a header (its write was cut short), gets
//   the header;
// - a file that begins with a heard log's header line is taken up as it is, but for its end
//   (make_end_whole);
// - anything else is refused and left untouched: it is not a log the feed began (a decoder's
//   ALL.TXT, another program's file), and records among its lines would harm it and the chart.
// It learns the day the log holds: none when it is new or holds only its header, else the day it
// was last written, but never a day after today by the feed's clock: a file stamped ahead of that
// clock (another machine's clock on a shared folder, a clock set back) would otherwise make every
// decode of today a late one, and none would be written.
std::string HeardLog::open_file() {
    close_file();
    refused_ = false;
    line_break_first_.clear();
    day_ = unknown_day;
    uint64_t size = 0;
    PlatformFileHandle handle = no_platform_file;
    const std::string problem = platform_open_for_append(path_, handle, size);
    if (problem == platform_link_refusal)
        return "it is a symbolic link, and the feed writes through no link at the log's name (in a folder that "
               "others can write, a link could lead the records into any file)";
    if (!problem.empty() && is_folder(path_)) {
        refused_ = true;
        return "it is a folder";
    }
    if (!problem.empty()) return problem;
    handle_ = handle;
    last_name_check_ = steady_();
    const int64_t now = clock_();
    int64_t modified = now;
    const bool modified_known = platform_modification_time(path_, modified);
    std::string start(static_cast<size_t>(std::min<uint64_t>(size, 512)), '\0');
    if (!read_exactly(handle_, 0, start)) {
        close_file();
        return "its start cannot be read";
    }
    size_t header_length = 0;
    HeaderStart kind = heard_log_header_start(start, header_length);
    if (kind == HeaderStart::part && size > start.size()) kind = HeaderStart::other;
    if (size == 0 || kind == HeaderStart::part) {
        const AppendOutcome written = size == 0 || platform_cut_to(handle_, 0)
                                          ? platform_append(handle_, heard_log_header(version_))
                                          : AppendOutcome{"its header cannot be written anew", false};
        if (!written.problem.empty()) {
            close_file();
            return written.problem;
        }
        if (size > 0) say("the header of " + path_ + " was cut short: it is written anew");
        return "";
    }
    if (kind == HeaderStart::other) {
        close_file();
        refused_ = true;
        return "it does not begin with the header line of a heard log (\"" +
               heard_log_header(version_).substr(0, heard_log_header(version_).size() - 2) +
               "\"), so it is no log that hearmap-feed began";
    }
    const uint64_t whole = make_end_whole(header_length, size);
    torn_record_ = false;
    if (whole > header_length && modified_known) day_ = std::min(day_of_moment(modified), day_of_moment(now));
    return "";
}

// A log that ends inside a line holds a record whose write was cut short (a full disk, a device
// gone, a feed killed while the system wrote it). The chart reads items across line ends, so the
// next record appended to it would shift every record after it by the items it lacks: it is cut
// off, leaving whole records. Where it cannot be (the system refuses, or the line is too long to
// be a record), the next record begins on a new line. A log that ends in CR without its LF gets
// the LF first. Returns the size of the log from now on.
uint64_t HeardLog::make_end_whole(uint64_t header_length, uint64_t size) {
    if (size <= header_length && header_length > 0) {
        // Up to the header's own line break, which may be a CR alone.
        std::string last(1, '\0');
        if (read_exactly(handle_, header_length - 1, last) && last[0] == '\r') line_break_first_ = "\n";
        return size;
    }
    // From the header's last byte (a line break) on, or the last few kilobytes.
    const uint64_t from =
        size - header_length > longest_unfinished_record ? size - longest_unfinished_record : header_length - 1;
    std::string end(static_cast<size_t>(size - from), '\0');
    if (!read_exactly(handle_, from, end)) {
        line_break_first_ = "\r\n";
        return size;
    }
    if (end.back() == '\n') return size;
    // A CR alone ends a line too, and the record before it is whole; but where it is what is left
    // of a record of this run that waits to be written again, it is cut off, or it would be
    // written twice.
    if (end.back() == '\r' && !torn_record_) {
        line_break_first_ = "\n";
        return size;
    }
    const size_t line_break = end.find_last_of("\r\n", end.size() - 2);
    if (line_break == std::string::npos) {
        line_break_first_ = "\r\n";
        return size;
    }
    const uint64_t cut = from + line_break + 1;
    if (!platform_cut_to(handle_, cut)) {
        line_break_first_ = "\r\n";
        return size;
    }
    say("the last record of " + path_ + " was cut short (" + std::to_string(size - cut) + " bytes): it is cut off");
    return cut;
}

// The name still holds the file that the log has open: it was not moved, deleted or replaced.
bool HeardLog::still_the_log() {
    FileIdentity named, open_one;
    return handle_ != no_platform_file && identity_of_name(path_, named) && identity_of_handle(handle_, open_one) &&
           named == open_one;
}

// Moves the log aside under its day's name and starts a new one. False when the move is refused:
// the log then stays as it is and takes the records until a later move succeeds. A name that no
// longer holds the log (someone put another file or a link there) is left alone: there is
// nothing of the feed's to move.
bool HeardLog::move_aside() {
    const bool ours = still_the_log();
    close_file();
    if (!ours) return true;
    std::string target;
    for (int serial = 1; serial < 1000; ++serial) {
        target = day_log_name(path_, day_, serial, extension_at_);
        if (!platform_path_exists(target)) break;
    }
    bool busy = false;
    const std::string problem = platform_move_aside(path_, target, busy);
    if (!problem.empty()) {
        const std::string warning = "cannot move " + path_ + " aside to " + target + " (" + problem +
                                    "); it goes on taking the records" +
                                    (busy ? " and the move is tried again at the next decode" : "");
        // Said once; again only when something else goes wrong.
        if (warning != move_warning_) say(warning);
        move_warning_ = warning;
        return false;
    }
    move_warning_.clear();
    return true;
}

void HeardLog::stopped(const std::string& problem) {
    const int64_t now = clock_();
    if (!stopped_) {
        stopped_ = true;
        lost_since_stop_ = 0;
        say("cannot write " + path_ + ": " + problem + "; the records wait in memory (at most " +
            std::to_string(waiting_bound_) + ") and are written when it can be written again");
    } else if (problem != stop_reason_) {
        say("cannot write " + path_ + ": " + problem + "; " + records_text(waiting_.size()) + " wait");
    } else if ((now - waiting_said_at_ >= waiting_said_every_s || now < waiting_said_at_) &&
               waiting_.size() != waiting_said_) {
        say(records_text(waiting_.size()) + " wait to be written to " + path_);
    } else {
        return;
    }
    stop_reason_ = problem;
    waiting_said_at_ = now;
    waiting_said_ = waiting_.size();
}

HeardLog::Attempt HeardLog::write_one(const Waiting& waiting) {
    if (handle_ != no_platform_file) {
        // Deleted (the log, or its folder: no record is to go into a file that no name reaches),
        // moved aside or replaced by someone else: started anew where the name says.
        const int64_t now = steady_();
        if (now - last_name_check_ >= name_check_ms || now < last_name_check_) {
            last_name_check_ = now;
            if (platform_file_deleted(handle_) || !still_the_log()) close_file();
        }
    }
    if (handle_ == no_platform_file) {
        const std::string problem = open_file();
        if (!problem.empty()) {
            stopped(problem);
            return Attempt::failed;
        }
    }
    if (rotate_ && day_ != unknown_day) {
        if (waiting.day < day_) return Attempt::older_day;
        if (waiting.day > day_) {
            const UtcDay held = day_;
            const bool moved = move_aside();
            const std::string problem = open_file();
            if (!problem.empty()) {
                stopped(problem);
                return Attempt::failed;
            }
            // Refused: the old log takes this record too and keeps its day, so the next decode
            // tries the move again.
            if (!moved) day_ = held;
        }
    }
    const AppendOutcome written = line_break_first_.empty()
                                      ? platform_append(handle_, waiting.record)
                                      : platform_append(handle_, line_break_first_ + waiting.record);
    torn_record_ = written.torn;
    if (!written.problem.empty()) {
        // Nothing of it stays in the log (or, where the part written could not be taken back, the
        // log is looked at anew, as at a start, before the next record). Opened afresh for it.
        close_file();
        stopped(written.problem);
        return Attempt::failed;
    }
    line_break_first_.clear();
    if (day_ == unknown_day) day_ = waiting.day;
    return Attempt::written;
}

void HeardLog::write_waiting() {
    const size_t waited = waiting_.size();
    while (!waiting_.empty()) {
        const Attempt attempt = write_one(waiting_.front());
        if (attempt == Attempt::failed) return;
        ++(attempt == Attempt::written ? counts_.written : counts_.older_day);
        waiting_.pop_front();
    }
    if (!stopped_) return;
    stopped_ = false;
    std::string text = path_ + " can be written again: the " + that_waited(waited) + " written";
    if (lost_since_stop_ > 0)
        text += "; " + records_text(lost_since_stop_) + " before them were let go (more than " +
                std::to_string(waiting_bound_) + " waited)";
    say(text);
}

WriteOutcome HeardLog::write(const Decode& decode, std::string_view call) {
    const LogCounts before = counts_;
    waiting_.push_back({heard_record(decode, call), day_of_decode(decode, clock_())});
    if (waiting_.size() > waiting_bound_) {
        waiting_.pop_front();
        ++counts_.lost;
        if (lost_since_stop_++ == 0)
            say("more than " + std::to_string(waiting_bound_) + " records wait for " + path_ +
                ": the oldest are let go from now on");
    }
    // While writing has stopped, the feed's loop tries again (write_waiting), not every decode.
    if (!stopped_) write_waiting();
    if (!waiting_.empty()) return WriteOutcome::waiting;
    return counts_.older_day > before.older_day ? WriteOutcome::older_day : WriteOutcome::written;
}

void HeardLog::finish() {
    write_waiting();
    if (waiting_.empty()) return;
    counts_.lost += waiting_.size();
    say(that_waited(waiting_.size()) + " lost: " + path_ + " could not be written");
    waiting_.clear();
}

std::vector<std::string> HeardLog::take_messages() { return std::exchange(messages_, {}); }
