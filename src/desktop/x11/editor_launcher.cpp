// Opens a file in the desktop's text editor: xdg-open is started on the file's full path, given
// as one argument (no shell, so a name with a blank stays one name), in a session of its own, so
// that the editor lives on apart from the program's terminal and process group. The program does not
// wait for it, since xdg-open may run the editor in the foreground; a thread of its own waits for
// each launcher to end, so none is left behind as a zombie. Every launch opens one more editor.
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "desktop/x11/editor_file.h"
#include "desktop/x11/editor_launcher.h"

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

// Where the help text is looked for when the working directory has none: the installed copy, the
// same relative to the program (an installation moved to another prefix), then the one beside the
// program.
std::vector<std::string> help_directories() {
    std::vector<std::string> directories;
#ifdef HEARMAP_DATA_DIR
    directories.push_back(HEARMAP_DATA_DIR);
#endif
    const std::string program = program_directory();
    directories.push_back(program + "/../share/hearmap");
    directories.push_back(program);
    return directories;
}

void reap_when_ended(pid_t launcher) {
    try {
        std::thread([launcher] {
            while (waitpid(launcher, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to wait with: the launcher stays a zombie until the program ends.
    }
}

// Starts xdg-open on `path`; 0 or the reason it could not be started.
int start_launcher(const std::string& path) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return errno;
    sigset_t no_signals;
    sigemptyset(&no_signals);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
    std::string program = "xdg-open";
    std::string argument = path;
    char* arguments[] = {program.data(), argument.data(), nullptr};
    pid_t launcher = 0;
    const int failure = posix_spawnp(&launcher, program.c_str(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (failure == 0) reap_when_ended(launcher);
    return failure;
}

}  // namespace

void open_file_in_editor(const std::string& file_name) {
    const std::string path = locate_editor_file(file_name, working_directory(), help_directories());
    const int failure = start_launcher(path);
    if (failure == 0) return;
    if (failure == ENOENT)
        std::fprintf(stderr, "hearmap: cannot open %s: xdg-open not found\n", on_one_line(file_name).c_str());
    else
        std::fprintf(stderr, "hearmap: cannot open %s: xdg-open cannot be started: %s\n",
                     on_one_line(file_name).c_str(), std::strerror(failure));
}
