// Fuzzes the line reader of ALL.TXT and jt9 over arbitrary bytes cut into lines: every decode it
// yields gives one well-formed record of the heard log, and the lines come out the same whether
// the bytes arrive at once or in two pieces cut where the first byte says (as a growing file or a
// pipe hands them over).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "feed/decode_line.h"
#include "feed/line_splitter.h"
#include "feed_record_check.h"

namespace {

std::vector<std::string> lines_of(const char* bytes, size_t size, size_t cut) {
    std::vector<std::string> lines;
    LineSplitter splitter([&](std::string_view line) { lines.emplace_back(line); },
                          [&] { lines.emplace_back("<too long>"); });
    splitter.add(bytes, cut);
    splitter.add(bytes + cut, size - cut);
    splitter.finish();
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t cut = data[0] % size;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    --size;
    const std::vector<std::string> whole = lines_of(bytes, size, 0);
    if (lines_of(bytes, size, cut > size ? size : cut) != whole) std::abort();
    LineContext context;
    for (const std::string& line : whole) {
        const LineResult result = read_decode_line(line, context);
        if (!result.is_decode) continue;
        if (result.decode.seconds_of_day < 0 || result.decode.seconds_of_day >= 86400) std::abort();
        check_record_of(result.decode);
    }
    return 0;
}
