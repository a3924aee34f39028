// The settings file read through the item reader: by the chart at every refresh, and by the
// programs that need only the heard log's name from it (hearmap-feed), so that both take the same
// items from the same bytes.
#pragma once

#include <cstdint>
#include <string>

#include "base/platform_file.h"
#include "base/settings.h"
#include "base/step_boundary.h"
#include "items/item_file.h"

// Reads Hearmap.SET on file `number` into `settings`: the open (passing over a UTF-8 byte-order
// mark at its start, which some editors write), its nine items in order and the close, each step
// followed by its boundary. An item whose read fails keeps what the failure rules leave in it.
void read_settings_file(ItemFiles& files, int32_t number, Settings& settings, const StepBoundary& boundary);

// The heard log that Hearmap.SET in the working directory names, as the chart finds it.
struct SettingsLogPath {
    std::string problem;  // "" when the first item names a log
    std::string item;     // the first item as read
    std::string path;     // the file it names here (the system's separators, found whatever its case)
};
SettingsLogPath settings_log_path();

// Hearmap.SET in the working directory, all its items, as the chart reads them at a refresh.
struct SettingsRead {
    std::string problem;  // "" when it was read (a file that ends before its last items is read so far)
    Settings settings;
};
SettingsRead read_settings_here();

// The settings of Hearmap.SET in the working directory as they are now, for a program that runs
// beside the chart (the feed's alerts, which ask at every decode): read again whenever the file's
// stamp (its time, to the file system's finest unit, its size, its identity) is not the one it
// had at the last reading, or when it is not there.
class SettingsFileWatch {
public:
    const SettingsRead& current();

private:
    SettingsRead read_;
    bool have_read_ = false;
    std::string path_;  // the file found at the last reading
    FileStamp stamp_;
};
