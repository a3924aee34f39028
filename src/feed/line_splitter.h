// Bytes as they come (a pipe, a growing file) cut into lines at LF; a CR before it is the line's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Longest line kept; a longer one is passed over whole (its start and the rest up to its LF).
constexpr size_t line_cap = 4096;

class LineSplitter {
public:
    // `take` gets every whole line without its LF; `too_long` is called once for each line cut off.
    LineSplitter(std::function<void(std::string_view)> take, std::function<void()> too_long)
        : take_(std::move(take)), too_long_(std::move(too_long)) {}

    void add(const char* bytes, size_t count);
    // The end of the input: a last line without its LF is a line all the same.
    void finish();
    // Drops an unfinished last line (its file was cut short or replaced). True when there was one.
    bool discard();

private:
    std::function<void(std::string_view)> take_;
    std::function<void()> too_long_;
    std::string partial_;
    bool skipping_ = false;
};
