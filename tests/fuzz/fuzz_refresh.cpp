// Fuzzes one whole refresh: the settings file, the frame and legend, and the scan of the heard log.
//
// Input: the settings file's bytes, the line "----LOG----", then the heard log's bytes (without
// the line, everything is the settings file and the log is empty). Both are written into a
// directory of the fuzzer's own, which is the working directory while the input runs (and only
// then, so that the fuzzer's own relative paths keep working); the log is "heard.log" there,
// beside a subdirectory "dir" and a FIFO "fifo" that the settings may name instead. Slashes and
// backslashes in the settings become underscores, so no path leaves that directory.
//
// The display is set up once and one refresh runs, on a desktop that answers the first 40
// failure reports Yes and the next one No (the No unwinds with ProgramEnded, as in the
// renderer). A log of records that each fail would ask at every record, so the limit ends it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "app/program.h"
#include "fake/fake_desktop.h"
#include "fuzz_work_dir.h"

namespace {

constexpr size_t yes_answers = 40;
const char log_marker[] = "\n----LOG----\n";

void write_file(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (!file || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
        std::perror(name);
        std::abort();
    }
}

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "refresh left %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    make_work_dir();
    if (mkdir((work_dir + "/dir").c_str(), 0700) != 0 || mkfifo((work_dir + "/fifo").c_str(), 0600) != 0) {
        std::perror("hearmap fuzz: odd paths");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InWorkDir in_work_dir;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t marker = input.find(log_marker);
    std::string settings = input.substr(0, marker);
    std::string log = marker == std::string::npos ? "" : input.substr(marker + sizeof log_marker - 1);
    for (char& c : settings)
        if (c == '/' || c == '\\') c = '_';
    write_file("Hearmap.SET", reinterpret_cast<const uint8_t*>(settings.data()), settings.size());
    write_file("heard.log", reinterpret_cast<const uint8_t*>(log.data()), log.size());

    FakeDesktop fake;
    fake.answer_yes_then_no(yes_answers);
    Program program(fake.desktop);
    // The reader running ahead on a second thread, in small blocks whatever the log's size.
    program.files.read_ahead_from_size = 0;
    program.files.read_ahead_block_size = 512;
    bool ended = false;
    try {
        prepare_display_as_the_program_does(program);
        refresh_as_the_cycle_does(program);
    } catch (const ProgramEnded&) {
        ended = true;  // the failure answered No stays pending: the program is over
        if (fake.dialogs.size() != yes_answers + 1) broken("the program without a No");
    }
    if (fake.dialogs.size() > yes_answers + 1) broken("reports after a No");
    if (!program.files.open_files.empty()) broken("a file open");
    if (!ended && program.failures.pending_failure != 0) broken("a failure pending");
    flush_surface(*program.surface);
    const DrawingSurface& surface = *program.surface;
    if (surface.text.cursor_row < 1 || surface.text.cursor_row > text_rows || surface.text.cursor_column < 1 ||
        surface.text.cursor_column > text_columns)
        broken("the text cursor off the grid");
    for (int y = 0; y < surface_height; ++y)
        for (int x = 0; x < surface_width; ++x)
            if (surface.pixels[y][x] > 15) broken("a pixel outside the palette");
    return 0;
}
