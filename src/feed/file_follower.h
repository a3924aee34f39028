// Follows a decoder's ALL.TXT as it grows, as `tail -F` does: the lines appended since the last
// look; a file cut short is read again from its start; a file moved aside or replaced is read to
// its end and then the new one from its start; a file that is not there yet is waited for.
// Polled: each look reads what came since the one before.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/platform_file.h"
#include "feed/file_identity.h"
#include "feed/line_splitter.h"

enum class FollowStart {
    at_end,      // only what is appended from now on
    from_start,  // the whole file first
};

class FileFollower {
public:
    // `take` gets each whole line; `lost` is called for a line cut off (too long, or left
    // unfinished in a file that was cut short or replaced).
    FileFollower(std::string path, FollowStart start, std::function<void(std::string_view)> take,
                 std::function<void()> lost);
    ~FileFollower();
    FileFollower(const FileFollower&) = delete;
    FileFollower& operator=(const FileFollower&) = delete;

    // Looks once. Returns "" or, when the file is there but cannot be read, the reason.
    std::string look();

    // The file was there at the last look (and is followed).
    bool is_open() const { return handle_ != no_platform_file || closed_between_looks_; }
    const std::string& path() const { return path_; }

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

// The path as the system finds it (the separators of the system, the case of the name on disk).
std::string followed_path(const std::string& path);
