// Hearmap's programs on Windows work in the folder that holds their .exe, wherever they were
// started from: the settings file "Hearmap.SET", the help text and the feed's options are looked
// for there.
#pragma once

// Makes the folder of the running .exe the working directory. Called before anything is read.
void work_in_program_folder();
