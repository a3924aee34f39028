// Which file a path names, and which file an open handle is: the follower of ALL.TXT compares the
// two to see the file moved aside or replaced. Whether a path names a folder. In file_identity_posix.cpp and _win32.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "base/platform_file.h"

struct FileIdentity {
    uint64_t device = 0, file = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && file == other.file; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

bool identity_of_handle(PlatformFileHandle handle, FileIdentity& identity);
bool identity_of_path(const std::string& path, FileIdentity& identity);

// `path` names a folder (a directory, or a link to one).
bool is_folder(const std::string& path);

// Whether the follower keeps the file open from one look to the next. On POSIX systems it does:
// a file moved aside is then read to its end through the open descriptor, however late the
// decoder wrote to it. On Windows it does not: an open handle would keep the decoder or the user
// from replacing the file by a rename, and a deleted file would stay "delete pending" until the
// handle closes; the file is opened at each look instead and known again by its identity.
bool keep_followed_file_open();
