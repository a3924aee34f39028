#include "desktop/key_queue.h"

namespace {

uint32_t next_slot(uint32_t index) { return (index + 1) % key_queue_slots; }

}  // namespace

bool push_key(KeyQueue& queue, uint8_t character, uint8_t scan) {
    // Only this side writes write_index; the reader's index is read with acquire so that the slot
    // it has just given back is not overwritten before the reader has taken its bytes.
    const uint32_t write = queue.write_index.load(std::memory_order_relaxed);
    const uint32_t advanced = next_slot(write);
    if (advanced == queue.read_index.load(std::memory_order_acquire)) return false;  // full: dropped
    queue.slots[write][0] = character;
    queue.slots[write][1] = scan;
    queue.write_index.store(advanced, std::memory_order_release);
    return true;
}

std::string pop_key(KeyQueue& queue) {
    const uint32_t read = queue.read_index.load(std::memory_order_relaxed);
    if (read == queue.write_index.load(std::memory_order_acquire)) return "";
    const uint8_t character = queue.slots[read][0];
    const uint8_t scan = queue.slots[read][1];
    queue.read_index.store(next_slot(read), std::memory_order_release);
    if (character != 0) return std::string(1, static_cast<char>(character));
    if (scan == 0) return std::string(1, '\0');
    return std::string{'\0', static_cast<char>(scan)};
}
