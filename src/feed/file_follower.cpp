/*
 * Turns growing text files into a stream of whole lines, one poll at a time. A FileFollower
 * remembers a byte position and a file identity, and at each look decides whether the path still
 * means the same file before handing new bytes to the line splitter. The month and split followers
 * sit on top: they derive file names from the clock, own one or several FileFollowers and pass
 * their callbacks down. No file is opened until the first look. When the clock or a new file moves
 * them on, the old follower is finished before a new one reads, which keeps lines in order.
 */
#include "feed/file_follower.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "feed/utc_day.h"

std::string followed_path(const std::string& path) { return resolve_path_any_case(native_path(path)); }

std::string path_in_folder(const std::string& folder, const std::string& name) {
    // An empty folder gives the bare name; adding a separator would turn it into a path from the
    // root.
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    // A backslash is used only when the folder has backslashes and no slash: "C:\logs" gets one,
    // while "C:/logs\x" and a plain "logs" get a slash.
    const bool backslashes = folder.find('\\') != std::string::npos && folder.find('/') == std::string::npos;
    return folder + (backslashes ? "\\" : "/") + name;
}

// `lost` is copied into the splitter first and moved into lost_ afterwards; members are
// initialized in declaration order, so lines_ must stay declared before lost_.
FileFollower::FileFollower(std::string path, FollowStart start, std::function<void(std::string_view)> take,
                           std::function<void()> lost)
    : path_(std::move(path)),
      start_at_end_(start == FollowStart::at_end),
      lines_(std::move(take), lost),
      lost_(std::move(lost)) {}

// Only closes the handle. Unread bytes and an unfinished line go unreported; call finish() first
// where they matter.
FileFollower::~FileFollower() { close_file(); }

void FileFollower::close_file() {
    if (handle_ != no_platform_file) platform_close(handle_);
    handle_ = no_platform_file;
}

void FileFollower::finish() {
    look();  // what came since the last look
    if (lines_.discard()) lost_();
    close_file();
    // The look above may have set this again through end_look(); left true, is_open() would still
    // report a file that was let go.
    closed_between_looks_ = false;
}

void FileFollower::read_to_end() {
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        int32_t failure = 0;
        const int64_t got = platform_read_at(handle_, position_, buffer.data(), buffer.size(), failure);
        // End of file and a failed read both stop here, with position_ at the first byte not yet
        // handed on, so the next look resumes there.
        if (got <= 0) return;
        lines_.add(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
        position_ += static_cast<uint64_t>(got);
    }
}

// Closing leaves position_, identity_ and the splitter's unfinished line in place, which is what
// lets the next look resume mid-file, even mid-line.
void FileFollower::end_look() {
    if (handle_ == no_platform_file || keep_followed_file_open()) return;
    close_file();
    closed_between_looks_ = true;
}

std::string FileFollower::look() {
    const std::string path = followed_path(path_);
    if (closed_between_looks_) {
        // Opened again: the same file goes on where it was; another one is read whole below.
        closed_between_looks_ = false;
        PlatformFileHandle handle = no_platform_file;
        FileIdentity named;
        if (platform_open_for_reading(path, handle) == file_ok) {
            if (identity_of_handle(handle, named) && named == identity_) handle_ = handle;
            else platform_close(handle);
        }
        // The path now names another file or none, so the rest of the pending line cannot come; it
        // must not be joined to the new file's first bytes.
        if (handle_ == no_platform_file && lines_.discard()) lost_();
    }
    if (handle_ != no_platform_file) {
        read_to_end();
        uint64_t size = 0;
        // For example, with 500 bytes read and the file now 120 long, the pending line is dropped
        // and bytes 0 to 119 are read.
        if (platform_file_size(handle_, size) && size < position_) {
            // Cut short (emptied, or written anew in place): read again from its start.
            if (lines_.discard()) lost_();
            position_ = 0;
            read_to_end();
        }
        FileIdentity named;
        if (!identity_of_path(path, named) || named != identity_) {
            // Moved aside, deleted or replaced: what the decoder wrote to it up to now has been read
            // (the handle still reaches it); from here on the path's file counts.
            read_to_end();
            if (lines_.discard()) lost_();
            // With the handle closed, control falls through to the opening code below, so a
            // replacement is picked up within the same look.
            close_file();
        } else {
            end_look();
            return "";
        }
    }
    PlatformFileHandle handle = no_platform_file;
    const int32_t failure = platform_open_for_reading(path, handle);
    if (failure == file_not_found || failure == path_not_found) {
        start_at_end_ = false;  // a file that appears later is new: all of it is read
        return "";
    }
    // start_at_end_ is left as it was, so a file that opens at a later look still starts where the
    // caller asked.
    if (failure != file_ok) return failure_message(failure);
    handle_ = handle;
    if (!identity_of_handle(handle_, identity_)) identity_ = {};
    position_ = 0;
    // Skips what is already there. The flag is cleared right after, since it holds for the first
    // opened file only; a later replacement is read from byte 0.
    if (start_at_end_) platform_file_size(handle_, position_);
    start_at_end_ = false;
    read_to_end();
    end_look();
    return "";
}

// March 2024 gives 2024 * 12 + 2 = 24290; dividing by 12 gives back 2024, and the remainder 2 plus
// one gives month 3. Consecutive months differ by one even across a year's end.
MonthNumber month_of_moment(int64_t unix_seconds) {
    const CivilDate date = date_of_day(day_of_moment(unix_seconds));
    return date.year * 12 + date.month - 1;
}

std::string month_file_path(const std::string& folder, MonthNumber month) {
    char name[32];
    std::snprintf(name, sizeof name, "%04lld%02lld_ALL.TXT", static_cast<long long>(month / 12),
                  static_cast<long long>(month % 12 + 1));
    return path_in_folder(folder, name);
}

namespace {

bool month_file_is_there(const std::string& folder, MonthNumber month) {
    FileIdentity identity;
    return identity_of_path(followed_path(month_file_path(folder, month)), identity);
}

}  // namespace

// With neither file there, the clock's month is returned, and its follower waits for the file to
// appear.
MonthNumber month_file_to_follow(const std::string& folder, int64_t unix_seconds) {
    const MonthNumber month = month_of_moment(unix_seconds);
    if (month_file_is_there(folder, month)) return month;
    if (month_file_is_there(folder, month - 1)) return month - 1;
    return month;
}

// month_ is computed from folder_ and utc_seconds_, and file_ from month_, take_ and lost_, so the
// declaration order of these members matters.
MonthFilesFollower::MonthFilesFollower(std::string folder, FollowStart start, std::function<int64_t()> utc_seconds,
                                       std::function<void(std::string_view)> take, std::function<void()> lost)
    : folder_(std::move(folder)),
      utc_seconds_(std::move(utc_seconds)),
      take_(std::move(take)),
      lost_(std::move(lost)),
      month_(month_file_to_follow(folder_, utc_seconds_())),
      file_(follower_of(month_, start)) {}

std::unique_ptr<FileFollower> MonthFilesFollower::follower_of(MonthNumber month, FollowStart start) const {
    return std::make_unique<FileFollower>(month_file_path(folder_, month), start, take_, lost_);
}

std::string MonthFilesFollower::look() {
    // The next month's file, or a later one when the clock has gone further (after a long sleep
    // of the computer); looked for before the old file is read, so that the old one is read to
    // the end the decoder wrote before it went over.
    const MonthNumber latest = std::max(month_ + 1, month_of_moment(utc_seconds_()));
    MonthNumber next = 0;
    for (MonthNumber month = latest; month > month_ && next == 0; --month)
        if (month_file_is_there(folder_, month)) next = month;
    if (next == 0) return file_->look();
    file_->finish();
    month_ = next;
    file_ = follower_of(month_, FollowStart::from_start);  // new: every line of it comes after the old ones
    return file_->look();
}

std::string wsjtx_year_file_path(const std::string& folder, int64_t year) {
    char name[32];
    std::snprintf(name, sizeof name, "%04lld-ALL.TXT", static_cast<long long>(year));
    return path_in_folder(folder, name);
}

std::string wsjtx_month_file_path(const std::string& folder, MonthNumber month) {
    char name[32];
    std::snprintf(name, sizeof name, "%04lld-%02lld-ALL.TXT", static_cast<long long>(month / 12),
                  static_cast<long long>(month % 12 + 1));
    return path_in_folder(folder, name);
}

SplitFilesFollower::SplitFilesFollower(std::string folder, FollowStart start, std::function<int64_t()> utc_seconds,
                                       std::function<void(std::string_view)> take, std::function<void()> lost)
    : folder_(std::move(folder)),
      utc_seconds_(std::move(utc_seconds)),
      take_(std::move(take)),
      lost_(std::move(lost)),
      month_(month_of_moment(utc_seconds_())) {
    for (const std::string& path : paths_of(month_)) files_.push_back(follow(path, start));
}

std::vector<std::string> SplitFilesFollower::paths_of(MonthNumber month) const {
    std::vector<std::string> paths = {path_in_folder(folder_, "ALL.TXT")};
    // For January 2024 (24288) this gives the years 2023 to 2025, and the loop below gives
    // 2023-12, 2024-01 and 2024-02: seven paths with ALL.TXT.
    for (int64_t year = month / 12 - 1; year <= month / 12 + 1; ++year)
        paths.push_back(wsjtx_year_file_path(folder_, year));
    for (MonthNumber m = month - 1; m <= month + 1; ++m) paths.push_back(wsjtx_month_file_path(folder_, m));
    return paths;
}

// The callback holds `this`, so the object must stay at its address while its followers live; the
// path is captured by value because the caller's reference may end sooner.
SplitFilesFollower::Followed SplitFilesFollower::follow(const std::string& path, FollowStart start) {
    auto take = [this, path](std::string_view line) {
        if (active_ != path) active_ = path;
        take_(line);
    };
    return {path, std::make_unique<FileFollower>(path, start, take, lost_)};
}

std::string SplitFilesFollower::look() {
    const MonthNumber month = month_of_moment(utc_seconds_());
    // A clock put back fails this test and changes nothing.
    if (month > month_) {
        // The clock went on: the files of the months (and years) it left behind are read to their
        // end and let go, before any newly followed one is read; those it comes to are new, read
        // from their start.
        month_ = month;
        std::vector<Followed> kept;
        for (const std::string& path : paths_of(month_)) {
            auto old =
                std::find_if(files_.begin(), files_.end(), [&path](const Followed& f) { return f.path == path; });
            if (old != files_.end()) {
                kept.push_back(std::move(*old));
                // Taking each kept entry out leaves in files_ just those to finish. From January
                // to February 2024 that is 2023-12-ALL.TXT, while 2024-03-ALL.TXT is new.
                files_.erase(old);
            } else {
                // The null marks a path still to be given a follower; it must be filled in before
                // the loops below, is_open() or path() use it.
                kept.push_back({path, nullptr});
            }
        }
        for (Followed& left : files_) left.follower->finish();
        files_ = std::move(kept);
        for (Followed& file : files_)
            if (!file.follower) file = follow(file.path, FollowStart::from_start);
    }
    std::string problem;
    problem_path_.clear();
    for (Followed& file : files_) {
        const std::string failure = file.follower->look();
        // Every file is still looked at after a failure, so one unreadable file does not hold up
        // the others; only the first reason is reported.
        if (failure.empty() || !problem.empty()) continue;
        problem = failure;
        problem_path_ = file.path;
    }
    return problem;
}

bool SplitFilesFollower::is_open() const {
    return std::any_of(files_.begin(), files_.end(), [](const Followed& f) { return f.follower->is_open(); });
}

const std::string& SplitFilesFollower::path() const {
    if (!problem_path_.empty()) return problem_path_;
    if (!active_.empty()) return active_;
    // Backwards through the reading order, so an open month file wins over a year file, and that
    // over ALL.TXT.
    for (auto file = files_.rbegin(); file != files_.rend(); ++file)
        if (file->follower->is_open()) return file->path;
    // files_ is never empty, as paths_of() puts ALL.TXT first.
    return files_.front().path;
}
