// Follows a decoder's ALL.TXT as it grows, as `tail -F` does: the lines appended since the last
// look; a file cut short is read again from its start; a file moved aside or replaced is read to
// its end and then the new one from its start; a file that is not there yet is waited for.
// Polled: each look reads what came since the one before. JTDX writes a file a month instead
// (YYYYMM_ALL.TXT); MonthFilesFollower follows the month's file and goes over to the next one.
// WSJT-X may split its file by year or month; SplitFilesFollower follows whichever it writes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform_file.h"
#include "feed/line_splitter.h"

enum class FollowStart {
    at_end,      // only what is appended from now on
    from_start,  // the whole file first
};

// What the feed follows, one file or a folder's month files.
class LineFollower {
public:
    virtual ~LineFollower() = default;
    // Looks once. Returns "" or, when the file is there but cannot be read, the reason.
    virtual std::string look() = 0;
    // The file followed now was there at the last look.
    virtual bool is_open() const = 0;
    // The file followed now.
    virtual const std::string& path() const = 0;
};

class FileFollower final : public LineFollower {
public:
    // `take` gets each whole line; `lost` is called for a line cut off (too long, or left
    // unfinished in a file that was cut short or replaced).
    FileFollower(std::string path, FollowStart start, std::function<void(std::string_view)> take,
                 std::function<void()> lost);
    ~FileFollower();
    FileFollower(const FileFollower&) = delete;
    FileFollower& operator=(const FileFollower&) = delete;

    std::string look() override;
    bool is_open() const override { return handle_ != no_platform_file || closed_between_looks_; }
    const std::string& path() const override { return path_; }

    // Reads the file to its end and lets it go: a line left unfinished at its end is lost.
    void finish();

private:
    void read_to_end();
    void close_file();
    void end_look();

    std::string path_;
    bool start_at_end_;
    LineSplitter lines_;
    std::function<void()> lost_;
    PlatformFileHandle handle_ = no_platform_file;
    FileIdentity identity_;
    uint64_t position_ = 0;
    bool closed_between_looks_ = false;  // the file was closed after the last look (Windows)
};

// A month as JTDX numbers its files: year * 12 + month - 1.
using MonthNumber = int64_t;
MonthNumber month_of_moment(int64_t unix_seconds);
// "YYYYMM_ALL.TXT" of the month, in `folder`.
std::string month_file_path(const std::string& folder, MonthNumber month);
// The month file in `folder` that holds the decodes of the month of `unix_seconds`: that month's
// file, or while it is not there yet and the month before's is, that one (the decoder's clock may
// still be in the month before); 0 with neither.
MonthNumber month_file_to_follow(const std::string& folder, int64_t unix_seconds);

// Follows JTDX's month files in a folder: the file of the month the clock gives (or the month
// before, see month_file_to_follow), and when a later month's file appears, the old one is read
// to its end and the new one from its start, so that no line is lost or read twice.
class MonthFilesFollower final : public LineFollower {
public:
    MonthFilesFollower(std::string folder, FollowStart start, std::function<int64_t()> utc_seconds,
                       std::function<void(std::string_view)> take, std::function<void()> lost);

    std::string look() override;
    bool is_open() const override { return file_->is_open(); }
    const std::string& path() const override { return file_->path(); }

private:
    std::unique_ptr<FileFollower> follower_of(MonthNumber month, FollowStart start) const;

    std::string folder_;
    std::function<int64_t()> utc_seconds_;
    std::function<void(std::string_view)> take_;
    std::function<void()> lost_;
    MonthNumber month_;
    std::unique_ptr<FileFollower> file_;
};

// WSJT-X 2.6 and later can split its ALL.TXT (File > "Split ALL.TXT yearly" or "monthly") into
// YYYY-ALL.TXT or YYYY-MM-ALL.TXT, named by the UTC clock, in the same folder.
std::string wsjtx_year_file_path(const std::string& folder, int64_t year);
std::string wsjtx_month_file_path(const std::string& folder, MonthNumber month);

// Follows the files WSJT-X writes in a folder, whichever it writes now: ALL.TXT, and the year's
// and month's files of the last, this and the next year and month by the clock (the decoder's
// clock may be behind or ahead of this one at the turn). Each is followed on its own, as one file
// is, so a file that appears is read whole, a line is read once in whichever file it was written,
// and the old file's lines keep coming until the clock has gone past the month after it; then it
// is read to its end and let go. A clock put back never takes up an older file again.
class SplitFilesFollower final : public LineFollower {
public:
    SplitFilesFollower(std::string folder, FollowStart start, std::function<int64_t()> utc_seconds,
                       std::function<void(std::string_view)> take, std::function<void()> lost);

    std::string look() override;
    bool is_open() const override;
    // The file that gave lines last; until one did, the latest there, else ALL.TXT; after a look
    // that found a file that cannot be read, that file.
    const std::string& path() const override;

private:
    struct Followed {
        std::string path;
        std::unique_ptr<FileFollower> follower;
    };
    // The files to follow while the clock is in `month`, in the order they are read: ALL.TXT, the
    // year files, the month files, each series oldest first.
    std::vector<std::string> paths_of(MonthNumber month) const;
    Followed follow(const std::string& path, FollowStart start);

    std::string folder_;
    std::function<int64_t()> utc_seconds_;
    std::function<void(std::string_view)> take_;
    std::function<void()> lost_;
    MonthNumber month_;  // the latest month the clock was in
    std::vector<Followed> files_;
    std::string active_;        // the file that gave lines last
    std::string problem_path_;  // the file that could not be read at the last look
};

// `name` in `folder`, joined with the separator the folder's path already uses (a backslash in a
// Windows path, else a slash).
std::string path_in_folder(const std::string& folder, const std::string& name);

// The path as the system finds it (the separators of the system, the case of the name on disk).
std::string followed_path(const std::string& path);
