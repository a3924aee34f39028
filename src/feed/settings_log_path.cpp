/*
 * Loads the start of the settings file in chunks, closes the file, and only then cuts out the
 * first item with first_item, which works on bytes alone. The item as written is kept beside the
 * path made from it by native_path and resolve_path_any_case. A failure travels in the result's
 * problem text, and the path is then left empty.
 */
#include "feed/settings_log_path.h"

#include <cstdint>

#include "base/failure.h"
#include "base/platform_file.h"
#include "base/settings.h"

std::string first_item(const std::string& bytes, bool& byte_order_mark) {
    size_t at = 0;
    byte_order_mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (byte_order_mark) at = 3;
    size_t end = bytes.find('\x1A', at);  // byte 26: the end of the file
    if (end == std::string::npos) end = bytes.size();
    while (at < end && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
    if (at < end && bytes[at] == '"') {
        const size_t close = bytes.find('"', at + 1);
        // A quote left open, or closed only after the end byte, ends at `end` instead: `"A.LOG`
        // without a second quote still gives A.LOG.
        return bytes.substr(at + 1, (close == std::string::npos || close > end ? end : close) - at - 1);
    }
    size_t stop = at;
    while (stop < end && bytes[stop] != ',' && bytes[stop] != '\r' && bytes[stop] != '\n') ++stop;
    while (stop > at && (bytes[stop - 1] == ' ' || bytes[stop - 1] == '\t')) --stop;
    return bytes.substr(at, stop - at);
}

SettingsLogPath settings_log_path() {
    SettingsLogPath result;
    PlatformFileHandle file = no_platform_file;
    const int32_t failure = platform_open_for_reading(settings_file_name, file);
    if (failure != file_ok) {
        result.problem = std::string("cannot read ") + settings_file_name + ": " + failure_message(failure);
        return result;
    }
    // The first item is near the start; a few kilobytes hold any path the system allows.
    std::string bytes;
    uint8_t buffer[4096];
    for (uint64_t offset = 0; bytes.size() < 65536;) {
        int32_t read_failure = 0;
        const int64_t got = platform_read_at(file, offset, buffer, sizeof buffer, read_failure);
        if (got < 0) {
            platform_close(file);
            result.problem = std::string("cannot read ") + settings_file_name + ": " + failure_message(read_failure);
            return result;
        }
        if (got == 0) break;
        bytes.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(got));
        offset += static_cast<uint64_t>(got);
        // A separator ends the reading early only while no quote has been seen: a comma inside
        // quotes belongs to the item, so with a quote the reading goes on to the file's end or the
        // size limit. Starting at 3 steps over a byte order mark.
        if (bytes.find_first_of(",\r\n\x1A", 3) != std::string::npos && bytes.find('"') == std::string::npos) break;
    }
    platform_close(file);
    result.item = first_item(bytes, result.byte_order_mark);
    if (result.item.empty()) {
        result.problem = std::string(settings_file_name) + " names no heard log in its first item";
        return result;
    }
    result.path = resolve_path_any_case(native_path(result.item));
    return result;
}
