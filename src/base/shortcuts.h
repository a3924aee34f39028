// The shortcuts: faster ways of doing what the rules do, each giving exactly the picture, state and
// reports that doing every step as written gives. Each lives in a file of its own beside the rule
// it stands in for and is entered through one call. The program takes them all; the tests also
// run without them (the literal way) and compare the two bit for bit.
#pragma once

#include <cstddef>

// The one list of the shortcuts: each entry makes a field of Shortcuts, is taken by all() and left
// out by none(), and gives the name the bench leaves it out by (-NAME). A shortcut is added here.
#define HEARMAP_SHORTCUT_LIST(X)                                                                    \
    /* The item reader (items/item_file_from_buffer.cpp): the end test answered out of the bytes */ \
    /* already read, and a record's items found together in the read buffer. */                     \
    X(end_test_from_buffer)                                                                         \
    X(items_from_buffer)                                                                            \
    /* The surface: printed text kept as cells until the pixels are needed */                       \
    /* (display/text_cells.cpp), and the pixels of each circle radius worked out once */            \
    /* (display/circle_shapes.cpp); the circles around a spot drawn at once */                      \
    /* (display/concentric_circles.cpp). */                                                         \
    X(text_as_cells)                                                                                \
    X(circle_shapes)                                                                                \
    X(concentric_circles)                                                                           \
    /* The scan: plot positions and seconds of whole time fields in integers */                     \
    /* (spotlog/scan_whole_times.cpp); calls that cannot be listed told at once */                  \
    /* (spotlog/scan_listed_filter.cpp); the other-calls list searched through an index */          \
    /* (spotlog/substring_index.cpp); the latest-spot line printed as one text, and the */          \
    /* other-calls rows left as they are while they cannot have changed */                          \
    /* (spotlog/scan_joined_lines.cpp). */                                                          \
    X(whole_times)                                                                                  \
    X(listed_filter)                                                                                \
    X(other_calls_index)                                                                            \
    X(joined_latest_spot)                                                                           \
    X(unchanged_rows)                                                                               \
    /* The scan: plain records passed straight from the read buffer, with nothing copied into */    \
    /* ScanState until the run of them ends (spotlog/scan_plain_records.cpp). */                    \
    X(plain_records)                                                                                \
    /* The scan: the heard log read on from where the last scan stopped, when its part before */    \
    /* that is unchanged and nothing else that scan depended on has changed */                      \
    /* (spotlog/scan_continuation.cpp). */                                                          \
    X(continued_scans)                                                                              \
    /* The item reader: the log read, hashed and its plain records found ahead on a second */       \
    /* thread during a scan from the start (items/item_file_read_ahead.cpp, */                      \
    /* spotlog/scan_read_ahead.cpp). */                                                             \
    X(read_ahead)

struct Shortcuts {
#define HEARMAP_SHORTCUT_FIELD(name) bool name = true;
    HEARMAP_SHORTCUT_LIST(HEARMAP_SHORTCUT_FIELD)
#undef HEARMAP_SHORTCUT_FIELD

    static constexpr Shortcuts all() { return Shortcuts{}; }
    static constexpr Shortcuts none() {
        Shortcuts none{};
#define HEARMAP_SHORTCUT_OFF(name) none.name = false;
        HEARMAP_SHORTCUT_LIST(HEARMAP_SHORTCUT_OFF)
#undef HEARMAP_SHORTCUT_OFF
        return none;
    }
};

// Each shortcut by its name, for choosing them by name (the bench's -NAME).
struct NamedShortcut {
    const char* name;
    bool Shortcuts::*field;
};
inline constexpr NamedShortcut named_shortcuts[] = {
#define HEARMAP_SHORTCUT_NAMED(name) {#name, &Shortcuts::name},
    HEARMAP_SHORTCUT_LIST(HEARMAP_SHORTCUT_NAMED)
#undef HEARMAP_SHORTCUT_NAMED
};
