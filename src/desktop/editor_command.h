// The editor command lines as a desktop without the Windows command interpreter reads them. The
// program asks for a file in the text editor with "CMD /C start notepad " followed by the file
// name (a name with a blank in it stands without quotes); such a desktop opens that file in its
// own text editor instead.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline const std::string help_text_name = "Hearmap Help.txt";

// The file an editor command line names: everything after the prefix. Nothing for any other line,
// and for a line that names no file.
std::optional<std::string> editor_file_of(const std::string& command_line);

// The path to hand to the editor for `file_name`. A relative name is looked for in `working_dir`
// without regard to letter case ("Hearmap.set" finds "Hearmap.SET"). The help text, when it is
// not there, is looked for the same way in each of `help_dirs` in turn. When the file is found
// nowhere, the name in the working directory is given all the same: the editor deals with a
// missing file.
std::string locate_editor_file(const std::string& file_name, const std::string& working_dir,
                               const std::vector<std::string>& help_dirs);

// The text on one line, for a message on standard error: control bytes become '?'.
std::string on_one_line(const std::string& text);
