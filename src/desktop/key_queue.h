// The key queue between the window (one writer) and the program thread (one reader): a ring of
// 16 two-byte slots in the PC BIOS convention (character byte, scan byte), at most 15 keys.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

constexpr int key_queue_slots = 16;

struct KeyQueue {
    uint8_t slots[key_queue_slots][2] = {};
    std::atomic<uint32_t> read_index{0};
    std::atomic<uint32_t> write_index{0};
};

// Window side: stores a key unless the queue is full (then the key is dropped). Returns whether
// it was stored.
bool push_key(KeyQueue& queue, uint8_t character, uint8_t scan);
// Program side: "" when empty; one byte for a character key (or both bytes 0); otherwise 0
// followed by the scan byte. Never waits. (The yield and the pending-failure rule are the
// program's; see read_key in the application cycle.)
std::string pop_key(KeyQueue& queue);
