// Fuzzes the reader of WSJT-X's UDP messages over arbitrary datagrams: it reads no byte past the
// datagram's end (the sanitizers watch), a decode it yields has a time of day, and its record is
// one well-formed record of the heard log.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "feed/wsjtx_datagram.h"
#include "feed_record_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DatagramResult result = read_wsjtx_datagram(data, size);
    if (!result.is_decode) return 0;
    if (result.decode.seconds_of_day < 0 || result.decode.seconds_of_day >= 86400) std::abort();
    check_record_of(result.decode);
    return 0;
}
