// The shortcuts: faster ways of doing what the rules do, each giving exactly the picture, state and
// reports that doing every step as written gives. Each lives in a file of its own beside the rule
// it stands in for and is entered through one call. The program takes them all; the tests also
// run without them (the literal way) and compare the two bit for bit.
#pragma once

struct Shortcuts {
    // The item reader (spotlog/item_file_from_buffer.cpp): the end test answered from the bytes
    // already read, and a record's items found together in the read buffer.
    bool end_test_from_buffer = true;
    bool items_from_buffer = true;
    // The surface: printed text kept as cells until the pixels are needed (display/text_cells.cpp),
    // and the pixels of each circle radius worked out once (display/circle_shapes.cpp); the circles
    // around a spot drawn at once (display/concentric_circles.cpp).
    bool text_as_cells = true;
    bool circle_shapes = true;
    bool concentric_circles = true;
    // The scan: plot positions and seconds of whole time fields in integers
    // (spotlog/scan_whole_times.cpp); calls that cannot be listed told at once
    // (spotlog/scan_listed_filter.cpp); the other-calls list searched through an index
    // (spotlog/substring_index.cpp); the latest-spot line printed as one text, and the other-calls
    // rows left as they are while they cannot have changed (spotlog/scan_joined_lines.cpp).
    bool whole_times = true;
    bool listed_filter = true;
    bool other_calls_index = true;
    bool joined_latest_spot = true;
    bool unchanged_rows = true;
    // The scan: plain records passed straight from the read buffer, with nothing copied into
    // ScanState until the run of them ends (spotlog/scan_plain_records.cpp).
    bool plain_records = true;
    // The scan: the heard log read on from where the last scan stopped, when its part before that is
    // unchanged and nothing else that scan depended on has changed (spotlog/scan_continuation.cpp).
    bool continued_scans = true;
    // The item reader: the log read, hashed and its plain records found ahead on a second thread
    // during a scan from the start (spotlog/item_file_read_ahead.cpp, spotlog/scan_read_ahead.cpp).
    bool read_ahead = true;

    static constexpr Shortcuts all() { return Shortcuts{}; }
    static constexpr Shortcuts none() {
        Shortcuts none{};
        none.end_test_from_buffer = none.items_from_buffer = false;
        none.text_as_cells = none.circle_shapes = none.concentric_circles = false;
        none.whole_times = none.listed_filter = none.other_calls_index = none.joined_latest_spot = false;
        none.unchanged_rows = none.plain_records = none.continued_scans = none.read_ahead = false;
        return none;
    }
};
