#include "desktop/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::string two_bytes(uint8_t first, uint8_t second) {
    return std::string{static_cast<char>(first), static_cast<char>(second)};
}

TEST(KeyQueue, EmptyQueueGivesEmptyText) {
    KeyQueue queue;
    EXPECT_EQ(pop_key(queue), "");
    EXPECT_EQ(pop_key(queue), "");
}

TEST(KeyQueue, SixteenKeysKeepTheFirstFifteenInOrderAndDropTheSixteenth) {
    KeyQueue queue;
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(push_key(queue, static_cast<uint8_t>('a' + i), 0)) << i;
    EXPECT_FALSE(push_key(queue, 'p', 0));
    for (int i = 0; i < 15; ++i) EXPECT_EQ(pop_key(queue), std::string(1, static_cast<char>('a' + i)));
    EXPECT_EQ(pop_key(queue), "");
}

TEST(KeyQueue, TakingOneKeyFromAFullQueueMakesRoomForOneMore) {
    KeyQueue queue;
    for (int i = 0; i < 15; ++i) push_key(queue, static_cast<uint8_t>('a' + i), 0);
    EXPECT_EQ(pop_key(queue), "a");
    EXPECT_TRUE(push_key(queue, 'z', 0));
    EXPECT_FALSE(push_key(queue, 'y', 0));
    std::string all;
    for (std::string key = pop_key(queue); !key.empty(); key = pop_key(queue)) all += key;
    EXPECT_EQ(all, "bcdefghijklmnoz");
}

TEST(KeyQueue, IndicesWrapAroundTheRing) {
    KeyQueue queue;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(push_key(queue, static_cast<uint8_t>(i + 1), 0));
        ASSERT_TRUE(push_key(queue, 0, static_cast<uint8_t>(i + 1)));
        EXPECT_EQ(pop_key(queue), std::string(1, static_cast<char>(i + 1)));
        EXPECT_EQ(pop_key(queue), two_bytes(0, static_cast<uint8_t>(i + 1)));
    }
    EXPECT_EQ(queue.read_index.load(), 80u % key_queue_slots);
    EXPECT_EQ(queue.write_index.load(), 80u % key_queue_slots);
}

TEST(KeyQueue, SlotsBecomeTextsByTheCharacterAndScanBytes) {
    struct Case {
        uint8_t character, scan;
        std::string expected;
    };
    const Case cases[] = {
        {27, 1, "\x1b"},               // Esc: the character alone
        {13, 28, "\r"},                // Enter
        {'a', 30, "a"},                // a letter
        {0xE0, 72, "\xe0"},            // any non-zero character byte stands alone
        {0, 72, two_bytes(0, 72)},     // Up: 0 and the scan byte
        {0, 59, two_bytes(0, 59)},     // F1
        {0, 27, two_bytes(0, 27)},     // an extended key whose scan byte is 27
        {0, 0, std::string(1, '\0')},  // both bytes 0: the one byte 0
    };
    for (const Case& c : cases) {
        KeyQueue queue;
        ASSERT_TRUE(push_key(queue, c.character, c.scan));
        EXPECT_EQ(pop_key(queue), c.expected) << int(c.character) << "," << int(c.scan);
        EXPECT_EQ(pop_key(queue), "");
    }
}

// One writer and one reader on their own threads: the writer retries while the queue is full, so
// every key must arrive exactly once, in order, with both bytes of its slot. Character keys and
// extended keys alternate so that both bytes are seen in the texts.
TEST(KeyQueue, OneWriterAndOneReaderLoseNothingAndKeepTheOrder) {
    constexpr int key_count = 200000;
    auto slot_of = [](int i) {
        const uint8_t value = static_cast<uint8_t>(1 + (i / 2) % 255);
        return i % 2 == 0 ? std::pair<uint8_t, uint8_t>{value, 0} : std::pair<uint8_t, uint8_t>{0, value};
    };
    auto text_of = [&](int i) {
        const auto [character, scan] = slot_of(i);
        return character != 0 ? std::string(1, static_cast<char>(character)) : two_bytes(0, scan);
    };
    KeyQueue queue;
    std::thread writer([&] {
        for (int i = 0; i < key_count; ++i) {
            const auto [character, scan] = slot_of(i);
            while (!push_key(queue, character, scan)) std::this_thread::yield();
        }
    });
    std::vector<std::string> received;
    received.reserve(key_count);
    while (static_cast<int>(received.size()) < key_count) {
        std::string key = pop_key(queue);
        if (key.empty()) {
            std::this_thread::yield();
            continue;
        }
        received.push_back(std::move(key));
    }
    writer.join();
    EXPECT_EQ(pop_key(queue), "");
    for (int i = 0; i < key_count; ++i) ASSERT_EQ(received[i], text_of(i)) << "key " << i;
}

}  // namespace
