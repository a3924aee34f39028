// Runs a command line the way the Windows program does: offered to the shell as a whole, then
// split into program and parameters, then through the command interpreter, and waits for the
// process it started (the interpreter's "start" ends at once, so the editor it starts runs on).
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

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
    // Starts "cmd.exe /c ver" without a window and waits for it; whether it could be started.
    bool (*interpreter_starts)() = nullptr;
    // ShellExecuteExA; on success the process handle is in info.hProcess.
    BOOL (*shell_execute)(SHELLEXECUTEINFOA& info) = nullptr;
    // Waits for the process without a time limit, then closes its handle.
    void (*wait_and_close)(HANDLE process) = nullptr;
    // Starts the line with CreateProcessA in a new console, waits for it, closes its handles.
    void (*run_in_new_console)(const std::string& line) = nullptr;
};
LauncherSystem system_launcher();

struct CommandLauncher {
    LauncherSystem system = system_launcher();
    bool probed = false;                 // the interpreter was looked for (once per run)
    bool interpreter_available = false;
};

// Runs the line and returns when the process it started has ended. A line that cannot be run is
// dropped without a report.
void run_command(CommandLauncher& launcher, const std::string& line);
