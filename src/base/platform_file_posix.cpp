// The item reader's file access on POSIX systems (Linux).
#if !defined(_WIN32)

#include "base/platform_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool same_ignoring_ascii_case(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] != '\0'; ++i) {
        if (i == b.size()) return false;
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return i == b.size();
}

// The entry of `directory` whose name equals `name` without regard to ASCII letter case; where
// several do, the byte-wise smallest name, whatever the case of `name`. False when none does or
// the directory cannot be listed.
bool entry_any_case(const std::string& directory, const std::string& name, std::string& entry) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* listed = readdir(dir)) {
        if (!same_ignoring_ascii_case(listed->d_name, name)) continue;
        if (!found || entry.compare(listed->d_name) > 0) entry = listed->d_name;
        found = true;
    }
    closedir(dir);
    return found;
}

// The directory part of a native path: "." for a bare name, "/" for a name in the root.
std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int32_t failure_of_open(int error, const std::string& path) {
    switch (error) {
    case ENOENT: {
        // A missing file in an existing directory is "File not found"; a missing directory on the
        // way to it is "Path not found".
        struct stat st;
        if (stat(directory_of(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return path_not_found;
        return file_not_found;
    }
    case ENOTDIR:  // a component of the path that should be a directory is a file
        return path_not_found;
    case EACCES:
    case EPERM: return permission_denied;
    case ENXIO: {
        // A socket cannot be opened at all (ENXIO); it is a path that is not a regular file, refused
        // like a FIFO or a device. Otherwise ENXIO means a device that is not there.
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return file_access_error;
        return device_unavailable;
    }
    case ENODEV:
    case ENOMEDIUM:
    case EIO:  // the medium or device failed while the file was being opened
        return device_unavailable;
    default:  // ELOOP, ENAMETOOLONG, EMFILE, ...: no code of their own
        return file_not_found;
    }
}

}  // namespace

std::string native_path(const std::string& path) {
    std::string native = path;
    for (char& c : native)
        if (c == '\\') c = '/';
    return native;
}

std::string resolve_path_any_case(const std::string& path) {
    std::string found;  // the path as found so far, ending in a slash unless empty
    size_t start = 0;
    if (!path.empty() && path[0] == '/') {
        found = "/";
        start = 1;
    }
    while (start < path.size()) {
        const size_t slash = path.find('/', start);
        const size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string component = path.substr(start, end - start);
        std::string entry = component;
        if (!component.empty() && component != "." && component != "..") {
            if (!entry_any_case(found.empty() ? "." : found, component, entry)) return found + path.substr(start);
        }
        found += entry;
        if (slash == std::string::npos) break;
        found += '/';
        start = slash + 1;
    }
    return found;
}

int32_t platform_open_for_reading(const std::string& path, PlatformFileHandle& handle) {
    // A byte 0 would end the name early at the system's interface and open another file.
    if (path.empty() || path.find('\0') != std::string::npos) return file_not_found;
    // The system refuses a longer name anyway (ENAMETOOLONG, which has no code of its own); refusing
    // it here saves copying a log path of any length, read from the settings file, twice over.
    if (path.size() >= PATH_MAX) return file_not_found;
    std::string native = resolve_path_any_case(native_path(path));
    // Reading and writing by other processes stay allowed: Linux locks nothing on open. O_NONBLOCK
    // keeps the open of a FIFO without a writer from hanging; such paths are refused just below.
    int fd;
    do {
        fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return failure_of_open(errno, native);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return file_access_error;
    }
    // A directory is refused as access denied. FIFOs, sockets and devices are refused as "Path/File
    // access error": one would hang waiting for a writer, another (/dev/zero) never ends, and none of
    // them is a file the program could sensibly read as a log.
    if (S_ISDIR(st.st_mode)) {
        close(fd);
        return permission_denied;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return file_access_error;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    handle = fd;
    return file_ok;
}

int64_t platform_read_at(PlatformFileHandle handle, uint64_t offset, uint8_t* dest, size_t size, int32_t& failure) {
    if (offset > static_cast<uint64_t>(INT64_MAX)) return 0;
    ssize_t n;
    do {
        n = pread(static_cast<int>(handle), dest, size, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n >= 0) return n;
    failure = (errno == EACCES || errno == EPERM) ? permission_denied : file_access_error;
    return -1;
}

namespace {

// A file that is truncated while it is mapped makes a read of a page past its new end raise SIGBUS.
// While platform_look_at looks, that ends the look (with false) instead of the program.
thread_local sigjmp_buf* look_interrupted = nullptr;

extern "C" void on_bus_error(int) {
    if (look_interrupted) siglongjmp(*look_interrupted, 1);
    // Not a look's: what SIGBUS does without a handler.
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
}

// The bytes read into a buffer instead, where the file cannot be mapped.
bool look_by_reading(int descriptor, uint64_t at, uint64_t end, void (*take)(void*, const uint8_t*, size_t),
                     void* context) {
    std::vector<uint8_t> buffer(256 * 1024);
    while (at < end) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer.size(), end - at));
        ssize_t got;
        do {
            got = pread(descriptor, buffer.data(), wanted, static_cast<off_t>(at));
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        take(context, buffer.data(), static_cast<size_t>(got));
        at += static_cast<uint64_t>(got);
    }
    return true;
}

}  // namespace

bool platform_look_at(PlatformFileHandle handle, uint64_t offset, uint64_t length,
                      void (*take)(void* context, const uint8_t* bytes, size_t count), void* context) {
    const int descriptor = static_cast<int>(handle);
    uint64_t size = 0;
    if (!platform_file_size(handle, size) || size < offset || size - offset < length) return false;
    if (length == 0) return true;
    if (offset + length > static_cast<uint64_t>(INT64_MAX)) return false;
    // A few megabytes mapped at a time: the pages of the file that the program holds stay few.
    const uint64_t window = 4u << 20;
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    struct sigaction guard {
    }, previous{};
    guard.sa_handler = on_bus_error;
    sigemptyset(&guard.sa_mask);
    if (sigaction(SIGBUS, &guard, &previous) != 0)
        return look_by_reading(descriptor, offset, offset + length, take, context);
    // What changes after sigsetjmp, or is read after it, lives in memory: a jump back restores the
    // registers as they were at sigsetjmp.
    sigjmp_buf jump;
    void* volatile mapped = MAP_FAILED;
    volatile size_t mapped_length = 0;
    volatile uint64_t at = offset;
    const volatile uint64_t end = offset + length;
    volatile bool complete = false;
    if (sigsetjmp(jump, 1) == 0) {
        look_interrupted = &jump;
        while (at < end) {
            const uint64_t start = at - at % page;
            const size_t span = static_cast<size_t>(std::min(window, end - start));
            // Not MAP_POPULATE: where a page cannot be read (a failing disk), populating the mapping
            // retries in the kernel for ever, and nothing here gets the chance to give up; a page
            // that faults instead raises SIGBUS, which the guard answers. MADV_WILLNEED starts
            // reading the window ahead without waiting for it.
            void* view = mmap(nullptr, span, PROT_READ, MAP_SHARED, descriptor, static_cast<off_t>(start));
            if (view == MAP_FAILED) break;
            madvise(view, span, MADV_WILLNEED);
            mapped_length = span;
            mapped = view;
            take(context, static_cast<const uint8_t*>(view) + (at - start), span - static_cast<size_t>(at - start));
            mapped = MAP_FAILED;
            munmap(view, span);
            at = start + span;
        }
        look_interrupted = nullptr;
        // What could not be mapped is read.
        complete = at >= end || look_by_reading(descriptor, at, end, take, context);
    }
    look_interrupted = nullptr;
    if (mapped != MAP_FAILED) munmap(mapped, mapped_length);
    sigaction(SIGBUS, &previous, nullptr);
    return complete;
}

bool platform_file_size(PlatformFileHandle handle, uint64_t& size) {
    struct stat st;
    if (fstat(static_cast<int>(handle), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

void platform_close(PlatformFileHandle handle) {
    if (handle != no_platform_file) close(static_cast<int>(handle));
}

std::string platform_replace_file(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return path + ": " + std::strerror(errno);
    const mode_t mask = umask(0);  // mkstemp makes the file private; give it the usual mode
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
    int error = 0;
    for (size_t done = 0; done < bytes.size() && !error;) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno != EINTR) error = errno;
        if (written > 0) done += static_cast<size_t>(written);
    }
    if (close(descriptor) != 0 && !error) error = errno;
    if (!error && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (!error) return "";
    unlink(temporary.c_str());
    return path + ": " + std::strerror(error);
}

std::string platform_change_directory(const std::string& path) {
    if (chdir(path.c_str()) == 0) return "";
    return std::strerror(errno);
}

std::string platform_full_path(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char* here = getcwd(nullptr, 0);
    if (!here) return path;
    std::string full = here;
    std::free(here);
    size_t start = 0;
    while (path.compare(start, 2, "./") == 0) {
        start += 2;
        while (start < path.size() && path[start] == '/') ++start;
    }
    if (full.back() != '/') full += '/';
    return full + path.substr(start);
}

const char* const platform_link_refusal = "it is a symbolic link";

std::string platform_open_for_append(const std::string& path, PlatformFileHandle& handle, uint64_t& size) {
    // O_NOFOLLOW: a link planted at the name (in a folder that others can write) would otherwise
    // lead the records into any file the user can write. O_RDWR rather than O_WRONLY: the log's
    // start and end are read before anything is added, and a FIFO's open does not wait for a reader.
    int fd;
    do {
        fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP && platform_is_link(path)) return platform_link_refusal;
        return std::strerror(error);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "not a regular file";
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    handle = fd;
    size = static_cast<uint64_t>(st.st_size);
    return "";
}

std::string platform_link_target(const std::string& path, std::string& target) {
    target = path;
    for (int links = 0;; ++links) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return "";
        if (links == 40) return std::strerror(ELOOP);
        std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t length = readlink(target.c_str(), text.data(), text.size());
        if (length < 0) return std::strerror(errno);
        if (static_cast<size_t>(length) >= text.size()) return std::strerror(ENAMETOOLONG);
        const std::string leads_to(text.data(), static_cast<size_t>(length));
        // A relative link is taken from the folder that holds it.
        const size_t slash = target.rfind('/');
        target = leads_to[0] == '/' || slash == std::string::npos ? leads_to : target.substr(0, slash + 1) + leads_to;
    }
}

bool platform_is_link(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

AppendOutcome platform_append(PlatformFileHandle handle, const std::string& bytes) {
    const int fd = static_cast<int>(handle);
    size_t done = 0;
    AppendOutcome outcome;
    while (done < bytes.size()) {
        const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            outcome.problem = std::strerror(errno);
            break;
        }
        done += static_cast<size_t>(wrote);  // a short write goes on where it stopped
    }
    if (outcome.problem.empty() || done == 0) return outcome;
    // Cut short (a full disk, a file size limit): the part written is taken back. With O_APPEND the
    // descriptor's offset is the end of this write; the part begins `done` bytes before it, and
    // is the file's end unless another writer appended after it.
    const off_t end = lseek(fd, 0, SEEK_CUR);
    struct stat st;
    const bool last = end >= static_cast<off_t>(done) && fstat(fd, &st) == 0 && st.st_size == end;
    outcome.torn = !(last && platform_cut_to(handle, static_cast<uint64_t>(end) - done));
    return outcome;
}

bool platform_cut_to(PlatformFileHandle handle, uint64_t size) {
    int result;
    do {
        result = ftruncate(static_cast<int>(handle), static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool platform_file_deleted(PlatformFileHandle handle) {
    struct stat st;
    return fstat(static_cast<int>(handle), &st) == 0 && st.st_nlink == 0;
}

bool identity_of_handle(PlatformFileHandle handle, FileIdentity& identity) {
    struct stat st;
    if (fstat(static_cast<int>(handle), &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

bool identity_of_path(const std::string& path, FileIdentity& identity) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

bool identity_of_name(const std::string& path, FileIdentity& identity) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

std::string platform_move_aside(const std::string& from, const std::string& to, bool& busy) {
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
    if (platform_path_exists(to)) return std::strerror(EEXIST);
    if (rename(from.c_str(), to.c_str()) == 0) return "";
    return std::strerror(errno);
}

bool platform_path_exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool platform_modification_time(const std::string& path, int64_t& unix_seconds) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    unix_seconds = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool platform_file_stamp(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    stamp.written = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool keep_followed_file_open() { return true; }

#endif  // !_WIN32
