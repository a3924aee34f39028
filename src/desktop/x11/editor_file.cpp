/*
 * Builds a candidate path, lets resolve_path_any_case settle its letter case and tests whether it
 * exists: first in the working directory, then, for the help text alone, in each fallback
 * directory.
 */
#include "desktop/x11/editor_file.h"

#include <filesystem>
#include <system_error>

#include "spotlog/platform_file.h"

namespace {

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z only, whatever the locale; other bytes must match exactly.
        const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

std::string in_directory(const std::string& directory, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// An error during the lookup, such as a directory that may not be searched, counts as absent
// instead of throwing.
bool exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

}  // namespace

std::string locate_editor_file(const std::string& file_name, const std::string& working_dir,
                               const std::vector<std::string>& help_dirs) {
    const std::string name = native_path(file_name);
    const std::string here = resolve_path_any_case(in_directory(working_dir, name));
    if (exists(here) || !same_ignoring_case(file_name, help_text_name)) return here;
    for (const std::string& directory : help_dirs) {
        // From an empty entry in_directory would make "/Hearmap Help.txt", a path in the root
        // directory.
        if (directory.empty()) continue;
        const std::string there = resolve_path_any_case(in_directory(directory, name));
        if (exists(there)) return there;
    }
    return here;
}

std::string on_one_line(const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return line;
}
