// The settings file "Hearmap.SET": the log's path, the echo display switch, the own call and the
// six watched calls, re-read at every refresh.
#pragma once

#include <array>
#include <string>

// The settings file, in the working directory (the menu's editor command names it "Hearmap.set").
inline const std::string settings_file_name = "Hearmap.SET";

struct Settings {
    std::string log_path;
    std::string echo_display;  // echo display is on only when this is exactly "Y"
    std::string own_call;
    std::array<std::string, 7> watch_calls;  // [1] to [6]; [0] is unused
};

inline bool echo_display_on(const Settings& settings) { return settings.echo_display == "Y"; }
