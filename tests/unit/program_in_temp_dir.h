// A program on the scripted fake desktop, working in a temporary directory of its own: the files a
// test writes in `dir` (Hearmap.SET, the heard log) are the ones the program reads.
#pragma once

#include "app/program.h"
#include "fake/fake_desktop.h"
#include "temp_dir.h"

struct ProgramInTempDir {
    explicit ProgramInTempDir(Shortcuts shortcuts = Shortcuts::all()) : program{fake.desktop, shortcuts} {}

    TempDir dir;
    FakeDesktop fake;
    WorkingDirectory working{dir.path};
    Program program;
};
