/*
 * Turns the name of a file the program wants opened into a path for the desktop's editor, or into
 * a message saying why there is none. prepare_editor_file drives the work: it takes a path from
 * locate_editor_file, creates the settings file if nothing stands there, and otherwise checks that
 * what stands there can be read. An empty problem string means success, so the caller must look at
 * it before using the path. The launcher messages are for the later step, when xdg-open itself is
 * missing or fails.
 */
#include "window_rules/editor_file.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/platform_file.h"

const char* const default_settings =
    "heard.log\n"
    "Y\n"
    "MYCALL\n"
    "CALL1\n"
    "CALL2\n"
    "CALL3\n"
    "CALL4\n"
    "CALL5\n"
    "CALL6\n";

namespace {

namespace fs = std::filesystem;

constexpr size_t message_width = 64;  // columns of a message box line; longer paths are broken

// Folds only A to Z, so the result does not depend on the locale; the bytes of accented letters
// must match exactly.
bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// An absolute name is kept as it is, whatever the directory. "/data" and "/data/" both give
// "/data/x" for "x".
std::string in_directory(const std::string& directory, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// The error_code overload does not throw when the path cannot be examined; such a path counts as
// absent.
bool exists(const std::string& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// A path on lines of the message box: control bytes shown as '?', broken where it is too long.
std::string shown_path(const std::string& path) {
    const std::string line = on_one_line(path);
    std::string shown;
    // A path of 150 bytes comes out as pieces of 64, 64 and 22, each indented by two blanks.
    for (size_t start = 0; start < line.size(); start += message_width) {
        if (start > 0) shown += '\n';
        shown += "  " + line.substr(start, message_width);
    }
    return shown.empty() ? "  \"\"" : shown;
}

// Returns "" once the file is made, else the message for the user. The first sample that opens
// replaces the default lines entirely, and its bytes are copied unchanged.
std::string make_settings_file(const std::string& path, const std::vector<std::string>& data_dirs) {
    std::string contents = default_settings;
    for (const std::string& directory : data_dirs) {
        if (directory.empty()) continue;
        std::ifstream sample(resolve_path_any_case(in_directory(directory, settings_file_name)), std::ios::binary);
        if (!sample) continue;
        std::ostringstream bytes;
        bytes << sample.rdbuf();
        contents = bytes.str();
        break;
    }
    // Never over a file that has just appeared ("x": the file must be new).
    if (std::FILE* made = std::fopen(path.c_str(), "wbx")) {
        const bool written = std::fwrite(contents.data(), 1, contents.size(), made) == contents.size();
        // fclose stands first so that the file is closed even after a short write. Its result
        // counts too, since buffered bytes may be written only then.
        if (std::fclose(made) == 0 && written) return "";
        std::error_code error;
        // A half-written file must not stay: the next call would find it and hand it to the editor
        // as the user's settings.
        fs::remove(path, error);
    }
    return "Hearmap could not make its settings file\n" + shown_path(path) +
           "\nCheck that the folder exists and that you may write in it.";
}

// Why the editor could not open the file at `path`; "" when it can.
std::string why_not_openable(const std::string& path) {
    std::error_code error;
    // status follows links, and the caller has already found the entry itself, so a target that is
    // not there means a dangling link.
    const fs::file_status status = fs::status(path, error);
    if (!fs::exists(status)) return "it is a symbolic link that leads nowhere.";
    if (fs::is_directory(status)) return "it is a folder, not a file.";
    if (!fs::is_regular_file(status)) return "it is not a plain file.";
    if (!std::ifstream(path, std::ios::binary)) return "you may not read it.";
    return "";
}

}  // namespace

std::string locate_editor_file(const std::string& file_name, const std::string& working_dir,
                               const std::vector<std::string>& data_dirs) {
    const std::string name = native_path(file_name);
    const std::string here = resolve_path_any_case(in_directory(working_dir, name));
    // Only the help text goes on to the data directories. Another missing name returns as its path
    // in the working directory, and prepare_editor_file deals with its absence.
    if (exists(here) || !same_ignoring_case(file_name, help_text_name)) return here;
    for (const std::string& directory : data_dirs) {
        if (directory.empty()) continue;
        const std::string there = resolve_path_any_case(in_directory(directory, name));
        if (exists(there)) return there;
    }
    return here;
}

EditorFile prepare_editor_file(const std::string& file_name, const std::string& working_dir,
                               const std::vector<std::string>& data_dirs) {
    EditorFile file{locate_editor_file(file_name, working_dir, data_dirs), ""};
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as present and is
    // reported by why_not_openable instead of being treated as a missing settings file.
    if (!fs::exists(fs::symlink_status(file.path, error))) {
        if (same_ignoring_case(file_name, settings_file_name)) {
            // The located path may carry the caller's spelling; a request for "Hearmap.set" must
            // still create the name the reader uses.
            file.path = in_directory(working_dir, settings_file_name);
            file.problem = make_settings_file(file.path, data_dirs);
        } else if (same_ignoring_case(file_name, help_text_name)) {
            file.problem = "Hearmap could not find its help text \"" + help_text_name + "\".\nIt looked in\n" +
                           shown_path(working_dir);
            for (const std::string& directory : data_dirs)
                if (!directory.empty()) file.problem += "\n" + shown_path(directory);
            file.problem += "\nInstall Hearmap again, or copy the help text into the first folder.";
        } else {
            file.problem = "Hearmap could not find\n" + shown_path(file.path);
        }
        return file;
    }
    const std::string why = why_not_openable(file.path);
    if (!why.empty()) file.problem = "Hearmap cannot open\n" + shown_path(file.path) + "\nin the text editor: " + why;
    return file;
}

std::string launcher_missing_message(const std::string& path) {
    return "Hearmap could not open\n" + shown_path(path) +
           "\nxdg-open, which opens files in the desktop's text editor,\n"
           "is not installed. Install it (Debian's package xdg-utils),\n"
           "or open the file in a text editor yourself.";
}

std::string launcher_not_started_message(const std::string& path, const std::string& reason) {
    return "Hearmap could not open\n" + shown_path(path) + "\nxdg-open could not be started: " + on_one_line(reason) +
           ".\nOpen the file in a text editor yourself.";
}

std::string launcher_failed_message(const std::string& path, int status) {
    // Status 1 and codes outside 2 to 4 share the general wording.
    const char* what = status == 2   ? "the file is not there"
                       : status == 3 ? "a tool it needs is missing"
                       : status == 4 ? "no application opened it"
                                     : "it failed";
    return "xdg-open could not open\n" + shown_path(path) + "\n(status " + std::to_string(status) + ": " + what +
           ").\nChoose an application for text files in the desktop's\n"
           "settings, or open the file in a text editor yourself.";
}

std::string on_one_line(const std::string& text) {
    std::string line = text;
    // Bytes from 128 up stay, so UTF-8 names remain readable; without the cast they would compare
    // as negative where char is signed.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return line;
}
