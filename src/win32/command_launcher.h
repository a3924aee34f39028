// Runs a command line the way the Windows program does: offered to the shell as a whole, then
// split into program and parameters, then through the command interpreter, and waits for the
// process it started (the interpreter's "start" ends at once, so the editor it starts runs on),
// for a bounded time.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

#include "desktop/desktop.h"

// SHELLEXECUTEINFOA's own size: 60 bytes on 32-bit Windows.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(SHELLEXECUTEINFOA) == 60, "SHELLEXECUTEINFOA is 60 bytes on 32-bit Windows");
#endif

// The program part and the parameters of a command line: split at its first blank outside double
// quotes (each double quote switches between inside and outside); no such blank, no parameters.
struct CommandParts {
    std::string program;
    std::string parameters;
    bool operator==(const CommandParts& other) const {
        return program == other.program && parameters == other.parameters;
    }
};
CommandParts split_command_line(const std::string& line);

// Whether `word` is one of the command interpreter's built-in commands (any letter case).
bool is_interpreter_word(const std::string& word);

// The system calls run_command makes; the system's own, or a test's stand-ins.
struct LauncherSystem {
    // Starts "cmd.exe /c ver" without a window; its process handle, or null when it cannot start.
    HANDLE (*start_interpreter_probe)() = nullptr;
    // ShellExecuteExA; on success the process handle is in info.hProcess.
    BOOL (*shell_execute)(SHELLEXECUTEINFOA& info) = nullptr;
    // Starts the line with CreateProcessA in a new console; its process handle, or null.
    HANDLE (*start_in_new_console)(const std::string& line) = nullptr;
    // Waits up to `milliseconds` for the process to end; whether it has.
    bool (*process_ended)(HANDLE process, DWORD milliseconds) = nullptr;
    void (*close_process)(HANDLE process) = nullptr;
};
LauncherSystem system_launcher();

// How long run_command waits for a process it started. The interpreter's "start" ends within a
// moment; one that does not (a first start of the system's tools that stalls, a shell that hangs)
// must not stop the program, which then goes on answering keys and the close box while that
// process runs on unwatched. A close or pause request ends the wait at once, so that the program
// honours it as at any step.
constexpr DWORD command_wait_limit_ms = 5000;
constexpr DWORD command_wait_slice_ms = 10;

struct CommandLauncher {
    LauncherSystem system = system_launcher();
    const WindowLink* link = nullptr;  // its requests cut a wait short (none: waits the limit)
    bool probed = false;               // the interpreter was looked for (once per run)
    bool interpreter_available = false;
};

// Runs the line and returns when the process it started has ended, at the latest after
// command_wait_limit_ms or at a close or pause request. A line that cannot be run is dropped
// without a report.
void run_command(CommandLauncher& launcher, const std::string& line);
