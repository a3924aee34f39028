#include "feed/file_follower.h"

#include <utility>
#include <vector>

#include "base/failure.h"

std::string followed_path(const std::string& path) { return resolve_path_any_case(native_path(path)); }

FileFollower::FileFollower(std::string path, FollowStart start, std::function<void(std::string_view)> take,
                           std::function<void()> lost)
    : path_(std::move(path)), start_at_end_(start == FollowStart::at_end), lines_(std::move(take), lost),
      lost_(std::move(lost)) {}

FileFollower::~FileFollower() { close_file(); }

void FileFollower::close_file() {
    if (handle_ != no_platform_file) platform_close(handle_);
    handle_ = no_platform_file;
}

void FileFollower::read_to_end() {
    std::vector<uint8_t> buffer(64 * 1024);
    for (;;) {
        int32_t failure = 0;
        const int64_t got = platform_read_at(handle_, position_, buffer.data(), buffer.size(), failure);
        if (got <= 0) return;
        lines_.add(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got));
        position_ += static_cast<uint64_t>(got);
    }
}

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
        if (handle_ == no_platform_file && lines_.discard()) lost_();
    }
    if (handle_ != no_platform_file) {
        read_to_end();
        uint64_t size = 0;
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
    if (failure != file_ok) return failure_message(failure);
    handle_ = handle;
    if (!identity_of_handle(handle_, identity_)) identity_ = {};
    position_ = 0;
    if (start_at_end_) platform_file_size(handle_, position_);
    start_at_end_ = false;
    read_to_end();
    end_look();
    return "";
}
