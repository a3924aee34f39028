// What the desktop's text editor is given when the program asks it to open a file, and what the
// user is told when it cannot be given anything. Linux matches file names with regard to letter
// case, the program's names do not ("Hearmap.set" is the settings file "Hearmap.SET"); the help
// text is installed with the program rather than kept beside the settings; and an editor cannot
// open a settings file that is not there yet, so a missing one is made first, as an editor that
// offers to create a missing file would.
#pragma once

#include <string>
#include <vector>

#include "base/settings.h"  // settings_file_name, the settings file as the reader names it

// The help text as installed (a build tree keeps a copy of it beside the program).
inline const std::string help_text_name = "Hearmap Help.txt";

// The nine lines of a new settings file when no sample is installed: the same as the sample
// data/Hearmap.SET, each value saying what belongs there.
extern const char* const default_settings;

// The path to hand to the editor for `file_name`. A relative name is looked for in `working_dir`
// by the program's one lookup without regard to letter case (resolve_path_any_case), so the
// editor gets the file the reader reads. The help text, when it is not there, is looked for the
// same way in each of `data_dirs` in turn. When the file is found nowhere, the name in the working
// directory is given.
std::string locate_editor_file(const std::string& file_name, const std::string& working_dir,
                               const std::vector<std::string>& data_dirs);

struct EditorFile {
    std::string path;     // what to hand to the editor
    std::string problem;  // when not empty, nothing is handed over and this is said to the user
};

// Locates the file; makes a missing settings file first, in the working directory under the
// reader's name, from the sample in the first of `data_dirs` that holds one, else from
// default_settings; and checks that the file is one the editor can open.
EditorFile prepare_editor_file(const std::string& file_name, const std::string& working_dir,
                               const std::vector<std::string>& data_dirs);

// What the user is told when the launcher, xdg-open, is not installed, or cannot be started for
// `reason`, or ended with `status` (its own codes: 1 a bad command line, 2 no such file, 3 a tool
// it needs is missing, 4 the opening failed).
std::string launcher_missing_message(const std::string& path);
std::string launcher_not_started_message(const std::string& path, const std::string& reason);
std::string launcher_failed_message(const std::string& path, int status);

// The text on one line, for a message on standard error: control bytes become '?'.
std::string on_one_line(const std::string& text);
