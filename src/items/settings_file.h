// The settings file read through the item reader: by the chart at every refresh, and by the
// programs that need only the heard log's name from it (hearmap-feed), so that both take the same
// items from the same bytes.
#pragma once

#include <cstdint>
#include <string>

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
