// What --follow follows for what it is given: a decoder's name ("wsjtx", "jtdx"), the folder a
// decoder writes in, or a file. WSJT-X appends every decode to ALL.TXT in its data folder; JTDX
// (2.2) to a file a month, YYYYMM_ALL.TXT, in its own. Both are Qt programs and keep their data
// where Qt puts a program's data, in a folder named for the program, or for the program and a
// named configuration ("WSJT-X - IC7300", started with --rig-name).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class FollowedFiles {
    one_file,     // the file `path`
    month_files,  // JTDX's month files in the folder `path`
    split_files,  // WSJT-X's ALL.TXT and the year's and month's files it may split it into, in `path`
};

struct FollowTarget {
    std::string path;
    FollowedFiles files = FollowedFiles::one_file;
    std::string problem;  // why it cannot be told; the rest is then empty
};

// `data_home` is where the user's programs keep their data (programs_data_home(); "" when not
// known); `unix_seconds` the time now, for the month files a folder holds. A folder is followed as
// JTDX's when its name begins with "JTDX" or it holds the month file of this month or the month
// before; any other folder as WSJT-X's, its ALL.TXT or the files it splits it into. A file named
// as one of a decoder's month or year files is followed with the files that come after it in its
// folder; anything else is one file.
FollowTarget follow_target(const std::string& argument, const std::string& data_home, int64_t unix_seconds);

// Which decoder's own file the name at the end of `path` is, in any case of its letters: WSJT-X's
// ALL.TXT and the files it splits it into (YYYY-ALL.TXT, YYYY-MM-ALL.TXT), JTDX's month files
// (YYYYMM_ALL.TXT). "" for any other name.
std::string decoder_file_name(const std::string& path);

// The same as a kind of file, for what --follow makes of a file named so.
enum class DecoderFile { none, wsjtx_all, wsjtx_year, wsjtx_month, jtdx_month };
DecoderFile decoder_file_kind(const std::string& path);

// Why the feed must not write into `log_path`, or "": it is a decoder's own file (by its name), or
// the same file as one of `followed` (the files the feed reads; a file not there yet counts as
// the same when the name and the folder are). Records among a decoder's lines would harm its file
// and the chart that read it, and a followed log would read back what the feed writes.
std::string log_refusal(const std::string& log_path, const std::vector<std::string>& followed);
