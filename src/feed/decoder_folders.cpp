/*
 * Turns the argument into a path and a way of following it: the two decoder names are tried first,
 * then an existing folder, and whatever is left is taken as a file. Both folder routes meet in
 * in_folder, which chooses between month files and ALL.TXT. A problem is set only for a decoder's
 * name with an empty data_home.
 */
#include "feed/decoder_folders.h"

#include <algorithm>

#include "feed/file_follower.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// The last name of a folder's path, without the separators after it.
std::string last_name(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    // "/home/u/JTDX/" gives "JTDX"; a lone "/" is kept by the loop and gives an empty name here.
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool holds_month_file(const std::string& folder, int64_t unix_seconds) {
    const MonthNumber month = month_of_moment(unix_seconds);
    FileIdentity identity;
    // Months are counted through the years, so January needs no special case: 2025 * 12 + 0 =
    // 24300, and 24299 is December 2024.
    for (MonthNumber m : {month, month - 1})
        if (identity_of_path(followed_path(month_file_path(folder, m)), identity)) return true;
    return false;
}

FollowTarget in_folder(const std::string& folder, int64_t unix_seconds) {
    FollowTarget target;
    const std::string name = last_name(folder);
    // The name is tested first, so a JTDX folder still without month files is recognised too. A
    // name under four characters differs in size and cannot match.
    if (same_ignoring_case(name.substr(0, 4), "jtdx") || holds_month_file(folder, unix_seconds)) {
        target.path = folder;
        target.files = FollowedFiles::month_files;
    } else {
        target.path = path_in_folder(folder, "ALL.TXT");
    }
    return target;
}

}  // namespace

FollowTarget follow_target(const std::string& argument, const std::string& data_home, int64_t unix_seconds) {
    for (const char* decoder : {"WSJT-X", "JTDX"}) {
        std::string name = decoder;
        // The hyphen goes only from the name compared: "wsjtx" matches, while the folder below
        // keeps "WSJT-X".
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        if (!same_ignoring_case(argument, name)) continue;
        if (data_home.empty()) {
            FollowTarget unknown;
            unknown.problem = std::string("the environment does not tell where ") + decoder +
                              " keeps its files (HOME or LOCALAPPDATA is not set); give its folder";
            return unknown;
        }
        return in_folder(path_in_folder(data_home, decoder), unix_seconds);
    }
    if (is_folder(followed_path(argument))) return in_folder(argument, unix_seconds);
    FollowTarget file;
    file.path = argument;
    return file;
}
