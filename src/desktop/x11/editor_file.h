// Where the desktop's text editor finds a file the program asks for. Linux matches file names
// with regard to letter case, the program's names do not ("Hearmap.set" is the settings file
// "Hearmap.SET"), and the help text is installed with the program rather than kept beside the
// settings.
#pragma once

#include <string>
#include <vector>

// The help text as installed (and as a build tree keeps a copy of it beside the program).
inline const std::string help_text_name = "Hearmap Help.txt";

// The path to hand to the editor for `file_name`. A relative name is looked for in `working_dir`
// without regard to letter case ("Hearmap.set" finds "Hearmap.SET"). The help text, when it is
// not there, is looked for the same way in each of `help_dirs` in turn. When the file is found
// nowhere, the name in the working directory is given all the same: the editor deals with a
// missing file.
std::string locate_editor_file(const std::string& file_name, const std::string& working_dir,
                               const std::vector<std::string>& help_dirs);

// The text on one line, for a message on standard error: control bytes become '?'.
std::string on_one_line(const std::string& text);
