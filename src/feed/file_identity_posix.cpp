/*
 * Tells files apart by device and inode number, read from an open descriptor or from a path, so a
 * rename within a file system leaves the identity unchanged.
 */
#if !defined(_WIN32)

#include "feed/file_identity.h"

#include <sys/stat.h>

bool identity_of_handle(PlatformFileHandle handle, FileIdentity& identity) {
    struct stat st;
    if (fstat(static_cast<int>(handle), &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

// stat follows symbolic links, so a link yields its target's identity.
bool identity_of_path(const std::string& path, FileIdentity& identity) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return true;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool keep_followed_file_open() { return true; }

#endif
