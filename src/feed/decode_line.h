// The text lines in which the decoders write their decodes: WSJT-X 2.x's ALL.TXT, JTDX's
// ALL.TXT, and what jt9 prints (which old ALL.TXT files hold too). One reader for all of them,
// told apart by their shape:
//
//   WSJT-X 2.x   261216_120000    14.074 Rx FT8    -13  0.0 1500 CQ K1ABC FN42
//                261216_120015    14.074 Tx FT8      0  0.0 1500 K1ABC W9XYZ -13   (transmitted)
//   JTDX         20261216_120000  -13  0.0 1500 ~ CQ K1ABC FN42        *
//                20261216_120015  Transmitting 14.074 MHz  FT8:  K1ABC W9XYZ -13  (transmitted)
//                20261216_120000  14.074 MHz  FT8                                  (band and mode)
//   jt9          120000 -13  0.0 1500 ~  CQ K1ABC FN42       (hhmm for the one-minute modes)
//   old ALL.TXT  2026-12-16 12:00  14.076 MHz  JT9                                 (band and mode)
//
// A decode's dial: WSJT-X's line names it; a JTDX or jt9 line takes it from the band lines before
// it. A message ends at two blanks in a row: what follows them is the decoder's marks (JTDX's "*",
// the "a1" of an a-priori decode, a "?"), never part of the message.
#pragma once

#include <string>
#include <string_view>

#include "feed/decode.h"
#include "feed/dial_history.h"

// What one source's earlier lines told: the mode and the day of its band-and-mode lines, for the
// lines that give no mode name or no date of their own, and the dials they named with their
// stamps, for the lines that give no dial (JTDX's decodes: the dial in effect when the decode's
// period began).
struct LineContext {
    std::string mode;
    UtcDay day = unknown_day;
    DialHistory dials;
};

struct LineResult {
    bool is_decode = false;
    Decode decode;
    PassedOver reason = PassedOver::not_a_decode_line;
};

// Reads one line (without its line break; a CR at its end is allowed).
LineResult read_decode_line(std::string_view line, LineContext& context);
