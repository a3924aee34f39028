// Finds a top-level window by its exact caption, over a connection of its own to the X server.
#pragma once

#include <cstdint>
#include <string>

// The window of any program whose caption is exactly `caption`; 0 when none is or the server
// named `display_name` cannot be reached.
uint32_t find_window_by_caption(const std::string& display_name, const std::string& caption);
