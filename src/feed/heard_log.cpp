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

std::string day_log_name(const std::string& path, UtcDay day, int serial) {
    const size_t slash = path.find_last_of("/\\");
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= name_start) dot = path.size();  // no extension; ".log" is a name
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

namespace {

// `path` still names the file that `handle` has open: it was not moved or deleted.
bool still_named(const std::string& path, PlatformFileHandle handle) {
    FileIdentity named, open_one;
    return identity_of_path(path, named) && identity_of_handle(handle, open_one) && named == open_one;
}

}  // namespace

HeardLog::HeardLog(std::string path, std::string version, bool rotate, UtcClock clock)
    : path_(std::move(path)), version_(std::move(version)), rotate_(rotate), clock_(std::move(clock)) {}

HeardLog::~HeardLog() { platform_close(handle_); }

std::string HeardLog::open() {
    const std::string problem = open_file();
    if (!problem.empty()) return problem;
    return "";
}

// Opens the log named by the path and learns the day it holds: none when it is new or holds only
// its header, else the day it was last written, but never a day after today by the feed's clock:
// a file stamped ahead of that clock (another machine's clock on a shared folder, a clock set
// back) would otherwise make every decode of today a late one, and none would be written.
std::string HeardLog::open_file() {
    platform_close(handle_);
    handle_ = no_platform_file;
    uint64_t size = 0;
    const std::string problem = platform_open_for_append(path_, handle_, size);
    if (!problem.empty()) return problem;
    const std::string header = heard_log_header(version_);
    day_ = unknown_day;
    const int64_t now = clock_();
    if (size == 0) {
        const std::string written = platform_append(handle_, header);
        if (!written.empty()) return written;
    } else if (size > header.size()) {
        int64_t modified;
        if (platform_modification_time(path_, modified)) day_ = std::min(day_of_moment(modified), day_of_moment(now));
    }
    last_name_check_ = now;
    return "";
}

void HeardLog::warn(const std::string& text) {
    // Said once; again only when something else goes wrong.
    if (text != last_warning_) warning_ = text;
    last_warning_ = text;
}

std::string HeardLog::take_warning() { return std::exchange(warning_, std::string()); }

// Moves the log aside under its day's name and starts a new one. False when the move is refused:
// the log then stays as it is and takes the records until a later move succeeds.
bool HeardLog::move_aside() {
    platform_close(handle_);
    handle_ = no_platform_file;
    std::string target;
    for (int serial = 1; serial < 1000; ++serial) {
        target = day_log_name(path_, day_, serial);
        if (!platform_path_exists(target)) break;
    }
    bool busy = false;
    const std::string problem = platform_move_aside(path_, target, busy);
    if (!problem.empty()) {
        warn("cannot move " + path_ + " aside to " + target + " (" + problem + "); it goes on taking the records" +
             (busy ? " and the move is tried again at the next decode" : ""));
        return false;
    }
    last_warning_.clear();
    return true;
}

WriteOutcome HeardLog::write(const Decode& decode, std::string_view call) {
    const int64_t now = clock_();
    // Moved or deleted by someone else meanwhile: start the log anew where the path says.
    if (handle_ != no_platform_file && (now - last_name_check_ >= 2 || now < last_name_check_)) {
        last_name_check_ = now;
        if (!still_named(path_, handle_)) {
            platform_close(handle_);
            handle_ = no_platform_file;
        }
    }
    if (handle_ == no_platform_file) {
        const std::string problem = open_file();
        if (!problem.empty()) {
            warn("cannot write " + path_ + ": " + problem);
            return WriteOutcome::failed;
        }
    }
    const UtcDay day = day_of_decode(decode, now);
    if (rotate_ && day_ != unknown_day) {
        if (day < day_) return WriteOutcome::older_day;
        if (day > day_) {
            const UtcDay held = day_;
            const bool moved = move_aside();
            const std::string problem = open_file();
            if (!problem.empty()) {
                warn("cannot write " + path_ + ": " + problem);
                return WriteOutcome::failed;
            }
            // Refused: the old log takes this record too and keeps its day, so the next decode
            // tries the move again.
            if (!moved) day_ = held;
        }
    }
    const std::string problem = platform_append(handle_, heard_record(decode, call));
    if (!problem.empty()) {
        warn("cannot write " + path_ + ": " + problem);
        platform_close(handle_);
        handle_ = no_platform_file;  // opened afresh for the next record
        return WriteOutcome::failed;
    }
    if (day_ == unknown_day) day_ = day;
    return WriteOutcome::written;
}
