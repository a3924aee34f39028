// Answers "does this needle occur anywhere in the text" for a text that only ever grows at its end:
// the list of other calls, which a scan of a busy log searches once per record. A plain search
// costs time in proportion to the list; this index costs time in proportion to the needle.
//
// A needle without a blank can only occur inside a word of the text (a run of bytes other than
// the blank), and the words of the list are calls, a few bytes each. So every substring of every
// short word is noted (as a bit, or in a hash table), and such a needle is answered by one look.
// Needles with a blank, and texts with long words, are answered by a suffix automaton of the whole
// text, which is only built once one of them turns up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The suffix automaton of a text: every path from the root spells a substring and every substring
// has one. Most states have one or two outgoing edges and keep them as a list; the few with many
// (the root and the states of short substrings) keep a table of 256 targets.
struct SuffixAutomaton {
    struct State {
        uint32_t length = 0;      // longest substring that ends in this state
        uint32_t link = 0;        // suffix link; no_state for the root
        uint32_t first_edge = 0;  // no_edge when it has none
        uint32_t table = 0;       // offset of its table in `tables`, or no_table
        uint32_t degree = 0;      // how many edges it has
    };
    struct Edge {
        uint32_t target = 0;
        uint32_t next = 0;  // the state's next edge, or no_edge
        uint8_t byte = 0;
    };
    static constexpr uint32_t no_state = UINT32_MAX;
    static constexpr uint32_t no_edge = UINT32_MAX;
    static constexpr uint32_t no_table = UINT32_MAX;
    static constexpr uint32_t table_degree = 8;  // a state with this many edges gets a table

    std::vector<State> states;  // empty until the first byte is added
    std::vector<Edge> edges;
    std::vector<uint32_t> tables;  // 256 targets per table, 0 for none (no edge leads to the root)
    uint32_t last = 0;             // the state of the whole text
    size_t length = 0;             // bytes added so far
};

struct SubstringIndex {
    // A substring of eight or more bytes of a short word, by its place in the text.
    struct Piece {
        uint32_t offset = 0;
        uint32_t hash = 0;
        uint32_t length = 0;  // 0 marks an empty slot
    };
    // A word of n bytes has n (n + 1) / 2 substrings: longer words than this (no call is) go to the
    // automaton, whose size grows with the text alone.
    static constexpr size_t max_word_length = 12;
    // Texts of up to 7 bytes are held as one 64-bit value each: their bytes, and their length in the
    // top byte (0 marks an empty slot).
    static constexpr size_t max_short_word_length = 7;

    // The substrings of the short words, each noted by its length (substring_index.cpp): bytes, pairs
    // of bytes (bit b0 + 256 b1), texts of 3 to 7 bytes, and Pieces.
    uint64_t single_bytes[4] = {};
    std::vector<uint64_t> byte_pairs;    // 65,536 bits once a word is noted
    std::vector<uint64_t> short_pieces;  // open addressing, a power of two in size
    size_t short_piece_count = 0;
    std::vector<Piece> pieces;  // open addressing, a power of two in size
    size_t piece_count = 0;
    // The whole words of up to 7 bytes alone, in a table small enough to stay in the cache: most
    // needles are calls that stand in the list as words of their own, and are found with one memory
    // access.
    std::vector<uint64_t> short_words;
    size_t short_word_count = 0;
    size_t words_indexed_to = 0;  // the words of text[0, words_indexed_to) are noted
    size_t text_length = 0;       // of the text at the last question: a shorter one is indexed afresh
    bool has_long_word = false;
    SuffixAutomaton automaton;
};

// Whether `needle` occurs in `text`. The text must be the text of the previous question with bytes
// appended, or shorter than it (then it is indexed afresh); the empty needle occurs in every text.
bool text_contains(SubstringIndex& index, const std::string& text, std::string_view needle);

// Drops everything indexed.
void clear_index(SubstringIndex& index);
