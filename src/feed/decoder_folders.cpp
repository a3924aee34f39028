/*
 * Turns what the user names (a decoder, a folder or a file) into the path to follow and the way
 * its files succeed each other, and refuses a log path that would collide with a decoder's file or
 * a followed one. Both halves rest on decoder_file_kind, which judges by the file name alone, so
 * it also works for files that do not exist yet.
 */
#include "feed/decoder_folders.h"

#include <algorithm>

#include "base/text_numbers.h"
#include "feed/file_follower.h"

namespace {

// The last name of a folder's path, without the separators after it.
std::string last_name(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool holds_month_file(const std::string& folder, int64_t unix_seconds) {
    const MonthNumber month = month_of_moment(unix_seconds);
    FileIdentity identity;
    // The month before counts too: early in a month the new file may not be there yet.
    for (MonthNumber m : {month, month - 1})
        if (identity_of_path(followed_path(month_file_path(folder, m)), identity)) return true;
    return false;
}

FollowTarget in_folder(const std::string& folder, int64_t unix_seconds) {
    FollowTarget target;
    const std::string name = last_name(folder);
    // The name is tested first, so a JTDX folder with no month file yet still gets month_files.
    // Four letters are compared, so "JTDX-2" matches as well; substr copes with shorter names.
    if (same_ignoring_ascii_case(name.substr(0, 4), "jtdx") || holds_month_file(folder, unix_seconds)) {
        target.path = folder;
        target.files = FollowedFiles::month_files;
    } else {
        target.path = folder;
        target.files = FollowedFiles::split_files;
    }
    return target;
}

// The folder part of a path, with its last separator; "" for a bare name.
std::string folder_of(const std::string& path) {
    // The separator stays so that the root ("/heard.log" gives "/") differs from a bare name,
    // which gives "".
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? "" : path.substr(0, separator + 1);
}

}  // namespace

// The order decides: a decoder's name wins over a folder of the same name in the current
// directory, which can still be reached as "./jtdx". What is neither a name nor an existing folder
// is taken as a file, whether or not it exists.
FollowTarget follow_target(const std::string& argument, const std::string& data_home, int64_t unix_seconds) {
    for (const char* decoder : {"WSJT-X", "JTDX"}) {
        std::string name = decoder;
        // The hyphen goes from the decoder's name only, not from the argument: "wsjtx" in any case
        // matches, while "WSJT-X" is read as a path.
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        if (!same_ignoring_ascii_case(argument, name)) continue;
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
    // A decoder's file of a month or a year: the decoder goes on in the next one.
    const DecoderFile kind = decoder_file_kind(argument);
    // "logs/2026-12-ALL.TXT" becomes the folder "logs/" with split_files. A plain ALL.TXT is not
    // in these cases and is followed as the single file it is.
    if (kind == DecoderFile::wsjtx_year || kind == DecoderFile::wsjtx_month) {
        file.path = folder_of(argument);
        file.files = FollowedFiles::split_files;
    } else if (kind == DecoderFile::jtdx_month) {
        file.path = folder_of(argument);
        file.files = FollowedFiles::month_files;
    }
    return file;
}

namespace {

bool digits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// Two paths reach the same file: the same file where either is there, else the same name in the
// same folder.
bool same_file(const std::string& a, const std::string& b) {
    FileIdentity x, y;
    const bool a_there = identity_of_path(a, x), b_there = identity_of_path(b, y);
    // Once either file exists, identity alone decides, so two spellings of one path or a link are
    // recognised; a file that exists cannot be one that does not.
    if (a_there || b_there) return a_there && b_there && x == y;
    if (last_name(a) != last_name(b)) return false;
    const std::string folder_a = folder_of(a), folder_b = folder_of(b);
    // An empty folder stands for the current one, hence ".": "heard.log" and "./heard.log" match
    // before either is made.
    return folder_a == folder_b || (identity_of_path(folder_a.empty() ? "." : folder_a, x) &&
                                    identity_of_path(folder_b.empty() ? "." : folder_b, y) && x == y);
}

}  // namespace

DecoderFile decoder_file_kind(const std::string& path) {
    const std::string name = last_name(path);
    const auto ends_in = [&name](const std::string& tail) {
        // The length test comes first because the subtraction would wrap around for a name shorter
        // than the tail.
        return name.size() >= tail.size() && same_ignoring_ascii_case(name.substr(name.size() - tail.size()), tail);
    };
    if (same_ignoring_ascii_case(name, "ALL.TXT")) return DecoderFile::wsjtx_all;
    // The exact lengths keep out names with anything in front: "2026-ALL.TXT" is 4 + 8 = 12,
    // "2026-12-ALL.TXT" 7 + 8 = 15, "202612_ALL.TXT" 6 + 8 = 14. Only digits are asked for, not a
    // month from 1 to 12.
    if (name.size() == 12 && ends_in("-ALL.TXT") && digits(name, 0, 4)) return DecoderFile::wsjtx_year;
    if (name.size() == 15 && ends_in("-ALL.TXT") && digits(name, 0, 4) && name[4] == '-' && digits(name, 5, 2))
        return DecoderFile::wsjtx_month;
    if (name.size() == 14 && ends_in("_ALL.TXT") && digits(name, 0, 6)) return DecoderFile::jtdx_month;
    return DecoderFile::none;
}

std::string decoder_file_name(const std::string& path) {
    switch (decoder_file_kind(path)) {
    case DecoderFile::wsjtx_all: return "WSJT-X's ALL.TXT";
    case DecoderFile::wsjtx_year: return "WSJT-X's ALL.TXT of a year";
    case DecoderFile::wsjtx_month: return "WSJT-X's ALL.TXT of a month";
    case DecoderFile::jtdx_month: return "JTDX's month file";
    case DecoderFile::none: break;
    }
    return "";
}

// Returns the reason as the end of a sentence, or "" when the path may be used. Both sides of the
// comparison go through followed_path, so they are compared in the same form.
std::string log_refusal(const std::string& log_path, const std::vector<std::string>& followed) {
    const std::string decoder_file = decoder_file_name(log_path);
    if (!decoder_file.empty()) return "it is " + decoder_file + ", the decoder's own file and no heard log";
    for (const std::string& file : followed)
        if (same_file(followed_path(log_path), followed_path(file)))
            return "it is also a file that the feed follows (" + file + ")";
    return "";
}
