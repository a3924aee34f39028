// Opens a file in the desktop's text editor: xdg-open is started in the file's folder on the
// file's name, given as one argument (no shell, so a name with a blank stays one name), in a
// session of its own, so that the editor lives on apart from the program's terminal and process
// group, and on the display the program's window is on. The program does not wait for it, since
// xdg-open may run the editor in the foreground; a thread of its own waits for each launcher to
// end, so none is left behind as a zombie, and tells the user when it could not open the file.
// Every launch opens one more editor.
#include "x11/editor_launcher.h"

#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "window_rules/editor_file.h"

extern char** environ;

namespace {

std::string working_directory() {
    char* here = getcwd(nullptr, 0);
    const std::string path = here ? here : ".";
    std::free(here);
    return path;
}

// The directory that holds the program file: a build tree keeps a copy of the help text there.
std::string program_directory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string program(path, static_cast<size_t>(length));
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

// Where the help text and the sample settings are looked for when the working directory has none:
// the installed copies, the same relative to the program (an installation moved to another
// prefix), then beside the program.
std::vector<std::string> data_directories() {
    std::vector<std::string> directories;
#ifdef HEARMAP_DATA_DIR
    directories.push_back(HEARMAP_DATA_DIR);
#endif
    const std::string program = program_directory();
    if (!program.empty()) {
        directories.push_back((std::filesystem::path(program) / "../share/hearmap").lexically_normal().string());
        directories.push_back(program);
    }
    return directories;
}

// In a message box, and as one line on standard error for whoever started the program from a
// terminal.
void tell(const EditorLauncher& launcher, const std::string& message) {
    std::string line;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '\n') {
            line += message[i];
            continue;
        }
        line += ' ';
        while (i + 1 < message.size() && message[i + 1] == ' ') ++i;
    }
    std::fprintf(stderr, "hearmap: %s\n", on_one_line(line).c_str());
    if (launcher.notices) launcher.notices->post(message);
}

// Waits for the launcher to end and tells the user when it could not open the file.
void watch_until_ended(const EditorLauncher& launcher, pid_t child, const std::string& path) {
    try {
        std::thread([launcher, child, path] {
            int status = 0;
            while (waitpid(child, &status, 0) < 0) {
                if (errno != EINTR) return;
            }
            if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
                tell(launcher, launcher_failed_message(path, WEXITSTATUS(status)));
        }).detach();
    } catch (const std::system_error&) {
        // No thread to wait with: the launcher stays a zombie until the program ends.
    }
}

// The program's environment with DISPLAY naming the program's display (hearmap -display NAME
// may have been started without DISPLAY, or with another one).
std::vector<std::string> launcher_environment(const std::string& display_name) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (std::strncmp(*variable, "DISPLAY=", 8) != 0) variables.emplace_back(*variable);
    if (!display_name.empty()) variables.push_back("DISPLAY=" + display_name);
    return variables;
}

// Starts xdg-open on `path`; 0 or the reason it could not be started. It is started in the
// file's folder and given the file's name alone: Debian's xdg-open passes the path it is given
// through the shell's echo, which takes backslash sequences in it as escapes ("\c" ends the
// text), so a folder named with one would open another path. A name is never taken for an
// option: one that begins with '-' is given as "./NAME".
int start_launcher(const EditorLauncher& launcher, const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string argument = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!argument.empty() && argument[0] == '-') argument = "./" + argument;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return errno;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return errno;
    }
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    std::string program = "xdg-open";
    char* arguments[] = {program.data(), argument.data(), nullptr};
    std::vector<std::string> variables = launcher_environment(launcher.display_name);
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pid_t child = 0;
    const int failure = posix_spawnp(&child, program.c_str(), &actions, &attributes, arguments, environment.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure == 0) watch_until_ended(launcher, child, path);
    return failure;
}

}  // namespace

void open_file_in_editor(const EditorLauncher& launcher, const std::string& file_name) {
    const EditorFile file = prepare_editor_file(file_name, working_directory(), data_directories());
    if (!file.problem.empty()) {
        tell(launcher, file.problem);
        return;
    }
    const int failure = start_launcher(launcher, file.path);
    if (failure == ENOENT) tell(launcher, launcher_missing_message(file.path));
    else if (failure != 0) tell(launcher, launcher_not_started_message(file.path, std::strerror(failure)));
}
