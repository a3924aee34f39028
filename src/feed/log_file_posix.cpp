// The heard-log writer's file access on POSIX systems.
#if !defined(_WIN32)

#include "feed/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "feed/utc_day.h"

std::string open_log_for_append(const std::string& path, LogFileHandle& handle, uint64_t& size) {
    int fd;
    do {
        fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::strerror(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "not a regular file";
    }
    handle = fd;
    size = static_cast<uint64_t>(st.st_size);
    return "";
}

std::string append_to_log(LogFileHandle handle, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(static_cast<int>(handle), bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return std::strerror(errno);
        }
        done += static_cast<size_t>(wrote);  // a short write (a full disk) goes on where it stopped
    }
    return "";
}

void close_log(LogFileHandle handle) {
    if (handle != no_log_file) close(static_cast<int>(handle));
}

bool log_still_named(const std::string& path, LogFileHandle handle) {
    struct stat named, open_one;
    if (stat(path.c_str(), &named) != 0 || fstat(static_cast<int>(handle), &open_one) != 0) return false;
    return named.st_dev == open_one.st_dev && named.st_ino == open_one.st_ino;
}

std::string move_log_aside(const std::string& from, const std::string& to, bool& busy) {
    busy = false;
    // link then unlink: the link fails rather than replace a file of the new name.
    if (link(from.c_str(), to.c_str()) == 0) {
        if (unlink(from.c_str()) == 0) return "";
        const std::string reason = std::strerror(errno);
        unlink(to.c_str());
        return reason;
    }
    if (errno == EEXIST) return std::strerror(errno);
    // A file system without hard links (FAT): a rename, after making sure the name is free.
    if (log_path_exists(to)) return std::strerror(EEXIST);
    if (rename(from.c_str(), to.c_str()) == 0) return "";
    return std::strerror(errno);
}

bool log_path_exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool log_modification_day(const std::string& path, UtcDay& day) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    day = day_of_moment(static_cast<int64_t>(st.st_mtime));
    return true;
}

#endif
