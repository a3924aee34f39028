// The system's side of the heard-log writer: a file opened for appending, written one record per
// call, and moved aside at the end of a day. Shared with readers (hearmap) on every system; on
// Windows also with a rename or delete by others. In log_file_posix.cpp and log_file_win32.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "feed/decode.h"

using LogFileHandle = intptr_t;
constexpr LogFileHandle no_log_file = -1;

// Opens `path` for appending, creating it when it is not there. Returns "" and sets `handle` and
// the file's `size`, or says why it cannot be written.
std::string open_log_for_append(const std::string& path, LogFileHandle& handle, uint64_t& size);

// Appends `bytes` with one write of the system (one WriteFile), so that a reader sees a record
// whole or not at all. Returns "" or what went wrong.
std::string append_to_log(LogFileHandle handle, const std::string& bytes);

void close_log(LogFileHandle handle);

// True when `path` still names the file that `handle` has open (it was not moved or deleted).
bool log_still_named(const std::string& path, LogFileHandle handle);

// Renames `from` to `to`, never replacing a file of that name. Returns "" or the system's reason
// (with `busy` set when another program's open of the file is what stops it, so that a later try
// may succeed).
std::string move_log_aside(const std::string& from, const std::string& to, bool& busy);

bool log_path_exists(const std::string& path);

// The UTC day on which the file was last written.
bool log_modification_day(const std::string& path, UtcDay& day);
