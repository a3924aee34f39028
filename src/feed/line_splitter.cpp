/*
 * Cuts chunks of bytes into lines at LF. A line that lies whole in one chunk is handed on
 * directly; one spread over several gathers in partial_ until its LF comes or the input is
 * finished.
 */
#include "feed/line_splitter.h"

#include <cstring>

void LineSplitter::add(const char* bytes, size_t count) {
    const char* end = bytes + count;
    while (bytes < end) {
        const char* newline = static_cast<const char*>(std::memchr(bytes, '\n', static_cast<size_t>(end - bytes)));
        const char* stop = newline ? newline : end;
        if (!skipping_) {
            const size_t piece = static_cast<size_t>(stop - bytes);
            // Tested before appending, so partial_ never outgrows line_cap: 4000 bytes held and 97
            // more drop the line. skipping_ then keeps its later pieces from being reported again.
            if (partial_.size() + piece > line_cap) {
                skipping_ = true;
                partial_.clear();
                too_long_();
            } else if (newline && partial_.empty()) {
                take_(std::string_view(bytes, piece));  // the usual case: no copy
            } else {
                partial_.append(bytes, piece);
                if (newline) {
                    take_(partial_);
                    partial_.clear();
                }
            }
        }
        if (!newline) break;
        skipping_ = false;
        bytes = newline + 1;
    }
}

void LineSplitter::finish() {
    if (!skipping_ && !partial_.empty()) take_(partial_);
    partial_.clear();
    skipping_ = false;
}

bool LineSplitter::discard() {
    // A skipped line was already reported through too_long_, so it does not count here.
    const bool had = !partial_.empty() && !skipping_;
    partial_.clear();
    skipping_ = false;
    return had;
}
