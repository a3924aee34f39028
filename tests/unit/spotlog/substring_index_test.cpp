// The index of the other-calls list (the scan's shortcut for "is this call in the list already")
// against a plain search of the list: random lists and questions, short words that differ only in
// zero bytes, every length of word and question, texts taken afresh, and a split of the automaton.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/heard_logs.h"
#include "spotlog/substring_index.h"

namespace {

TEST(SubstringIndex, AnswersAsAPlainSearch) {
    for (uint64_t seed = 1; seed <= 400; ++seed) {
        Random random{seed * 104729};
        SubstringIndex index;
        std::string text;
        std::vector<std::string> words = {"", " ", "A", "AB", "G4ABC", "DL1XYZ"};
        // A third of the runs take long words of a dozen letters: they go to the automaton, and
        // their many repeats make it clone states of every size.
        const bool long_words = seed % 3 == 0;
        for (int op = 0; op < 200; ++op) {
            const int kind = random.below(10);
            if (kind < 3) {  // append a call and a blank, as the scan does
                std::string word = random.chance(70) ? plain_call(random) : hostile_call(random, words);
                if (random.chance(5)) word = letters_and_digits(random, random.between(30, 70));
                if (long_words) {
                    word.clear();
                    for (int i = random.between(20, 60); i > 0; --i) word += static_cast<char>('A' + random.below(12));
                }
                text += word + " ";
                words.push_back(word);
            } else if (kind == 3 && random.chance(20)) {
                text.clear();  // a new scan empties the list, and its index with it
                clear_index(index);
            } else if (kind == 4 && random.chance(20)) {
                text += random_text(random);  // bytes without a final blank
            } else {
                std::string needle;
                if (!text.empty() && random.chance(50)) {
                    const size_t first = static_cast<size_t>(random.below(static_cast<int>(text.size())));
                    needle = text.substr(first, static_cast<size_t>(random.between(0, 12)));
                } else {
                    needle = random.pick(words);
                    if (random.chance(30) && !needle.empty())
                        needle.back() = static_cast<char>(random.between(32, 126));
                }
                ASSERT_EQ(text_contains(index, text, needle), text.find(needle) != std::string::npos)
                    << "seed " << seed << ", text '" << text << "', needle '" << needle << "'";
            }
        }
    }
}

// Short words kept as one 64-bit value each: words and needles that differ only in zero bytes at
// their end, or in their length, are told apart as a plain search does.
TEST(SubstringIndex, TellsShortWordsOfZeroBytesApart) {
    const std::string zero(1, '\0');
    const std::vector<std::string> words = {"A", "AB", "ABC", "ABCD", "ABCDEFG", "K1" + zero, zero, zero + zero + zero};
    const std::vector<std::string> needles = {"A" + zero,
                                              "AB" + zero,
                                              "ABC" + zero,
                                              "ABCD" + zero,
                                              "ABCDEFG" + zero,
                                              "K1",
                                              "K1" + zero + zero,
                                              zero + zero,
                                              zero + zero + zero + zero,
                                              "ABCDEF"};
    for (size_t count = 1; count <= words.size(); ++count) {
        SubstringIndex index;
        std::string text;
        for (size_t k = 0; k < count; ++k) text += words[k] + " ";
        for (const std::string& needle : needles)
            ASSERT_EQ(text_contains(index, text, needle), text.find(needle) != std::string::npos)
                << count << " words, needle of " << needle.size() << " bytes";
    }
}

// Words of every length from 1 to 13 (the substrings of a word are noted in one form up to 2 bytes,
// another up to 7, another up to 12; longer words go to the automaton): every substring of the list
// and every substring with one byte changed, or one byte more, is answered as a plain search does.
TEST(SubstringIndex, AtEveryLengthOfWordAndNeedle) {
    for (bool long_word_too : {false, true}) {
        SubstringIndex index;
        std::string text;
        for (size_t length = 1; length <= 12 + (long_word_too ? 1 : 0); ++length) {
            for (size_t i = 0; i < length; ++i) text += static_cast<char>('A' + (length * 7 + i * 3) % 5);
            text += ' ';
        }
        for (size_t first = 0; first < text.size(); ++first)
            for (size_t length = 1; first + length <= text.size() && length <= 14; ++length) {
                const std::string needle = text.substr(first, length);
                ASSERT_TRUE(text_contains(index, text, needle)) << "'" << needle << "'";
                for (size_t at = 0; at < length; ++at)
                    for (char other : {'A', 'C', 'E', 'F'}) {
                        std::string changed = needle;
                        changed[at] = other;
                        ASSERT_EQ(text_contains(index, text, changed), text.find(changed) != std::string::npos)
                            << "'" << changed << "'";
                        ASSERT_EQ(text_contains(index, text, needle + other),
                                  text.find(needle + other) != std::string::npos)
                            << "'" << needle + other << "'";
                    }
            }
    }
}

// A text shorter than the one of the last question is another text, indexed afresh: also where it
// is cut back to the end of the words already indexed, or to a text of the same length as before.
TEST(SubstringIndex, TakesAShorterTextAfresh) {
    struct Case {
        std::string first, first_needle, second, second_needle;
    };
    const std::vector<Case> cases = {
        {"AB CD", "CD", "XY ", "AB"},               // cut back to where the words were indexed
        {"AB CD ", "AB", "XY ", "AB"},              // cut back within the indexed words
        {"AB CD ", "B C", "XY ", "B"},              // after a question the automaton answered
        {"ABCDEFGHIJKLMNOP ", "KLM", "Q ", "KLM"},  // after a long word
        {"AB CD ", "AB", "", "AB"},                 // emptied
    };
    for (const Case& c : cases) {
        SubstringIndex index;
        ASSERT_EQ(text_contains(index, c.first, c.first_needle), c.first.find(c.first_needle) != std::string::npos);
        for (const std::string& needle : {c.second_needle, c.first_needle, std::string("X"), std::string("Y ")})
            ASSERT_EQ(text_contains(index, c.second, needle), c.second.find(needle) != std::string::npos)
                << "'" << c.first << "' then '" << c.second << "', needle '" << needle << "'";
    }
}

// Twelve words that share their first two bytes, then a word that ends in those two bytes in
// another context: the automaton must split a state that already has a table of many edges.
TEST(SubstringIndex, SplitsAStateWithManyEdges) {
    SubstringIndex index;
    std::string text;
    for (char last = 'A'; last <= 'L'; ++last) text += std::string("ZK") + last + " ";
    text += "WK ";
    text += "ZKB WKC ";
    for (size_t first = 0; first < text.size(); ++first)
        for (size_t length = 0; first + length <= text.size() && length <= 9; ++length) {
            const std::string needle = text.substr(first, length);
            ASSERT_TRUE(text_contains(index, text, needle)) << "'" << needle << "'";
            for (char other : {'A', 'K', 'W', ' ', 'Z'}) {
                const std::string changed = needle + other;
                ASSERT_EQ(text_contains(index, text, changed), text.find(changed) != std::string::npos)
                    << "'" << changed << "'";
            }
        }
}

}  // namespace
