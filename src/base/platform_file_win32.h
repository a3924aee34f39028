// How the Windows file access turns the system's error codes into the program's failure codes
// (platform_file_win32.cpp); apart so that the table can be checked for errors that a test cannot
// make happen (a drive that is not ready, a region locked by another process).
#pragma once

#include <cstdint>
#include <string>

// `error` is the system's last-error code of a refused CreateFileA of the native path `path`.
int32_t failure_of_open_error(unsigned long error, const std::string& path);
// `error` is the system's last-error code of a refused ReadFile.
int32_t failure_of_read_error(unsigned long error);
