#include "spotlog/substring_index.h"

#include <cstring>

namespace {

using State = SuffixAutomaton::State;
using Edge = SuffixAutomaton::Edge;
using Piece = SubstringIndex::Piece;

// State numbers and offsets are 32-bit: a text of a gigabyte is searched as it stands.
constexpr size_t max_indexed_length = size_t{1} << 30;

// ---- the suffix automaton ----

// The target of the state's edge for `byte`, or 0 when it has none.
inline uint32_t follow(const SuffixAutomaton& automaton, uint32_t state, uint8_t byte) {
    const State& from = automaton.states[state];
    if (from.table != SuffixAutomaton::no_table) return automaton.tables[from.table + byte];
    for (uint32_t e = from.first_edge; e != SuffixAutomaton::no_edge; e = automaton.edges[e].next)
        if (automaton.edges[e].byte == byte) return automaton.edges[e].target;
    return 0;
}

// Gives the state a table holding the edges of its list (the list is left, unused).
void make_table(SuffixAutomaton& automaton, uint32_t state) {
    const uint32_t table = static_cast<uint32_t>(automaton.tables.size());
    automaton.tables.resize(automaton.tables.size() + 256, 0);
    for (uint32_t e = automaton.states[state].first_edge; e != SuffixAutomaton::no_edge; e = automaton.edges[e].next)
        automaton.tables[table + automaton.edges[e].byte] = automaton.edges[e].target;
    automaton.states[state].table = table;
}

// Adds an edge for a byte the state has no edge for yet.
void add_edge(SuffixAutomaton& automaton, uint32_t state, uint8_t byte, uint32_t target) {
    State& from = automaton.states[state];
    ++from.degree;
    if (from.table != SuffixAutomaton::no_table) {
        automaton.tables[from.table + byte] = target;
        return;
    }
    automaton.edges.push_back(Edge{target, from.first_edge, byte});
    from.first_edge = static_cast<uint32_t>(automaton.edges.size() - 1);
    if (from.degree >= SuffixAutomaton::table_degree) make_table(automaton, state);
}

// Points the state's existing edge for `byte` elsewhere.
void redirect_edge(SuffixAutomaton& automaton, uint32_t state, uint8_t byte, uint32_t target) {
    const State& from = automaton.states[state];
    if (from.table != SuffixAutomaton::no_table) {
        automaton.tables[from.table + byte] = target;
        return;
    }
    for (uint32_t e = from.first_edge; e != SuffixAutomaton::no_edge; e = automaton.edges[e].next) {
        if (automaton.edges[e].byte == byte) {
            automaton.edges[e].target = target;
            return;
        }
    }
}

uint32_t new_state(SuffixAutomaton& automaton, uint32_t length, uint32_t link) {
    automaton.states.push_back(State{length, link, SuffixAutomaton::no_edge, SuffixAutomaton::no_table, 0});
    return static_cast<uint32_t>(automaton.states.size() - 1);
}

// A new state with the same edges as `original`.
uint32_t clone_state(SuffixAutomaton& automaton, uint32_t original, uint32_t length) {
    const uint32_t clone = new_state(automaton, length, automaton.states[original].link);
    const State from = automaton.states[original];
    if (from.table != SuffixAutomaton::no_table) {
        for (int byte = 0; byte < 256; ++byte) {
            const uint32_t target = automaton.tables[from.table + byte];
            if (target != 0) add_edge(automaton, clone, static_cast<uint8_t>(byte), target);
        }
    } else {
        for (uint32_t e = from.first_edge; e != SuffixAutomaton::no_edge; e = automaton.edges[e].next)
            add_edge(automaton, clone, automaton.edges[e].byte, automaton.edges[e].target);
    }
    return clone;
}

// The classic on-line construction: appending one byte adds one state, sometimes a second (a
// clone), and redirects edges along the suffix links.
void extend(SuffixAutomaton& automaton, uint8_t byte) {
    if (automaton.states.empty()) {
        new_state(automaton, 0, SuffixAutomaton::no_state);
        make_table(automaton, 0);  // the root has an edge for nearly every byte of the text
        automaton.last = 0;
    }
    const uint32_t current = new_state(automaton, automaton.states[automaton.last].length + 1, 0);
    uint32_t p = automaton.last;
    while (p != SuffixAutomaton::no_state && follow(automaton, p, byte) == 0) {
        add_edge(automaton, p, byte, current);
        p = automaton.states[p].link;
    }
    if (p != SuffixAutomaton::no_state) {
        const uint32_t q = follow(automaton, p, byte);
        if (automaton.states[p].length + 1 == automaton.states[q].length) {
            automaton.states[current].link = q;
        } else {
            const uint32_t clone = clone_state(automaton, q, automaton.states[p].length + 1);
            while (p != SuffixAutomaton::no_state && follow(automaton, p, byte) == q) {
                redirect_edge(automaton, p, byte, clone);
                p = automaton.states[p].link;
            }
            automaton.states[q].link = clone;
            automaton.states[current].link = clone;
        }
    }
    automaton.last = current;
    ++automaton.length;
}

bool automaton_contains(SuffixAutomaton& automaton, const std::string& text, std::string_view needle) {
    while (automaton.length < text.size()) extend(automaton, static_cast<uint8_t>(text[automaton.length]));
    if (automaton.states.empty()) return needle.empty();
    uint32_t state = 0;
    for (char c : needle) {
        state = follow(automaton, state, static_cast<uint8_t>(c));
        if (state == 0) return false;
    }
    return true;
}

// ---- the substrings of short words ----

constexpr uint64_t fnv_offset = 14695981039346656037u;
constexpr uint64_t fnv_prime = 1099511628211u;

// FNV-1a, taken on byte by byte as a substring grows, folded to 32 bits.
inline uint64_t hash_step(uint64_t hash, char byte) { return (hash ^ static_cast<uint8_t>(byte)) * fnv_prime; }
inline uint32_t folded(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); }

uint32_t hash_of(std::string_view bytes) {
    uint64_t hash = fnv_offset;
    for (char c : bytes) hash = hash_step(hash, c);
    return folded(hash);
}

inline bool same_bytes(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)  // calls are a few bytes: no library call
        if (a[i] != b[i]) return false;
    return true;
}

// The slot of `table` that holds `bytes`, or the empty slot where they would go.
Piece& piece_slot(std::vector<Piece>& table, const std::string& text, std::string_view bytes, uint32_t hash) {
    const size_t mask = table.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Piece& piece = table[i];
        if (piece.length == 0) return piece;
        if (piece.hash == hash && piece.length == bytes.size() &&
            same_bytes(text.data() + piece.offset, bytes.data(), bytes.size()))
            return piece;
    }
}

// Whether some byte of the eight is zero.
inline bool zero_byte_in(uint64_t eight) {
    return ((eight - 0x0101010101010101u) & ~eight & 0x8080808080808080u) != 0;
}

bool has_blank(std::string_view bytes) {
    // A call has a few bytes: the first and the last eight or four of them (overlapping) are
    // looked at as one word, with no loop whose end depends on the length.
    const size_t n = bytes.size();
    const uint64_t blanks = 0x2020202020202020u;
    if (n >= 8 && n <= 16) {
        uint64_t head, tail;
        std::memcpy(&head, bytes.data(), 8);
        std::memcpy(&tail, bytes.data() + n - 8, 8);
        return zero_byte_in(head ^ blanks) || zero_byte_in(tail ^ blanks);
    }
    if (n >= 4 && n < 8) {
        uint32_t head, tail;
        std::memcpy(&head, bytes.data(), 4);
        std::memcpy(&tail, bytes.data() + n - 4, 4);
        return zero_byte_in((static_cast<uint64_t>(head) | static_cast<uint64_t>(tail) << 32) ^ blanks);
    }
    for (char c : bytes)
        if (c == ' ') return true;
    return false;
}

// Each growth moves every piece to a new slot, all over a table larger than the cache: up to a
// million slots (12 MB) the table grows fourfold, so that a list of thousands of calls is moved
// fewer times; beyond, twofold, so that a huge list does not get a table far larger than it needs.
void grow(std::vector<Piece>& table) {
    const size_t factor = table.size() < (size_t{1} << 20) ? 4 : 2;
    std::vector<Piece> old(table.empty() ? 1024 : factor * table.size());
    old.swap(table);
    const size_t mask = table.size() - 1;
    for (const Piece& piece : old) {
        if (piece.length == 0) continue;
        size_t i = piece.hash & mask;
        while (table[i].length != 0) i = (i + 1) & mask;
        table[i] = piece;
    }
}

// Puts `bytes` (at `offset` in the text) into the table unless it is there; true when it was new.
bool add_piece(std::vector<Piece>& table, size_t& count, const std::string& text, size_t offset, size_t length,
               uint32_t hash) {
    // At most three quarters full, so probes stay short.
    if (4 * (count + 1) > 3 * table.size()) grow(table);
    Piece& piece = piece_slot(table, text, std::string_view(text.data() + offset, length), hash);
    if (piece.length != 0) return false;
    piece = Piece{static_cast<uint32_t>(offset), hash, static_cast<uint32_t>(length)};
    ++count;
    return true;
}

// ---- the whole short words, each as one 64-bit value ----

// A word of 1 to 7 bytes as its slot holds it: its bytes from the lowest byte up (the first and the
// last four, or the first, middle and last byte, which overlap where they meet), and its length in
// the top byte.
inline uint64_t short_word_key(std::string_view word) {
    const size_t n = word.size();
    const char* bytes = word.data();
    uint64_t key;
    if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, bytes, 4);
        std::memcpy(&tail, bytes + n - 4, 4);
        key = head | static_cast<uint64_t>(tail) << (8 * (n - 4));
    } else {
        auto byte_at = [bytes](size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * i); };
        key = byte_at(0) | byte_at(n / 2) | byte_at(n - 1);
    }
    return key | static_cast<uint64_t>(n) << 56;
}

// The slot that holds the key, or the empty slot where it would go.
inline uint64_t& short_word_slot(std::vector<uint64_t>& table, uint64_t key) {
    const size_t mask = table.size() - 1;
    const uint64_t hash = key * 0x9E3779B97F4A7C15u;
    for (size_t i = (hash ^ (hash >> 29)) & mask;; i = (i + 1) & mask) {
        uint64_t& slot = table[i];
        if (slot == key || slot == 0) return slot;
    }
}

void add_short_word(SubstringIndex& index, std::string_view word) {
    if (4 * (index.short_word_count + 1) > 3 * index.short_words.size()) {
        std::vector<uint64_t> old(index.short_words.empty() ? 1024 : 2 * index.short_words.size());
        old.swap(index.short_words);
        for (uint64_t key : old)
            if (key != 0) short_word_slot(index.short_words, key) = key;
    }
    const uint64_t key = short_word_key(word);
    uint64_t& slot = short_word_slot(index.short_words, key);
    if (slot == 0) {
        slot = key;
        ++index.short_word_count;
    }
}

// Puts every substring of the word text[start, end) into the table, and a short word itself into
// the table of short words.
void add_word(SubstringIndex& index, const std::string& text, size_t start, size_t end) {
    struct Substring {
        size_t offset, length;
        uint32_t hash;
    };
    constexpr size_t max_substrings = SubstringIndex::max_word_length * (SubstringIndex::max_word_length + 1) / 2;
    Substring substrings[max_substrings];
    size_t count = 0;
    for (size_t first = start; first < end; ++first) {
        uint64_t hash = fnv_offset;
        for (size_t stop = first + 1; stop <= end; ++stop) {
            hash = hash_step(hash, text[stop - 1]);
            substrings[count++] = Substring{first, stop - first, folded(hash)};
        }
    }
    // Their slots lie all over a table larger than the cache: with room made for all of them first
    // (so that the table stays where it is), their memory is asked for at once, and the waits for
    // it overlap instead of following one another.
    while (4 * (index.piece_count + count) > 3 * index.pieces.size()) grow(index.pieces);
    const size_t mask = index.pieces.size() - 1;
    for (size_t i = 0; i < count; ++i) __builtin_prefetch(&index.pieces[substrings[i].hash & mask]);
    for (size_t i = 0; i < count; ++i) {
        const Substring& piece = substrings[i];
        add_piece(index.pieces, index.piece_count, text, piece.offset, piece.length, piece.hash);
    }
    if (end - start <= SubstringIndex::max_short_word_length)
        add_short_word(index, std::string_view(text.data() + start, end - start));
}

// Takes in the words of the text that end with a blank and are not in the table yet.
void index_words(SubstringIndex& index, const std::string& text) {
    size_t start = index.words_indexed_to;
    if (start == text.size()) return;
    for (size_t blank = text.find(' ', start); blank != std::string::npos; blank = text.find(' ', start)) {
        if (blank - start > SubstringIndex::max_word_length) index.has_long_word = true;
        else if (blank > start) add_word(index, text, start, blank);
        start = blank + 1;
    }
    index.words_indexed_to = start;
}

}  // namespace

void clear_index(SubstringIndex& index) {
    index.pieces.clear();
    index.piece_count = 0;
    index.short_words.clear();
    index.short_word_count = 0;
    index.words_indexed_to = 0;
    index.has_long_word = false;
    index.automaton = SuffixAutomaton{};
}

bool text_contains(SubstringIndex& index, const std::string& text, std::string_view needle) {
    if (text.size() > max_indexed_length) return text.find(needle) != std::string::npos;
    if (text.size() < index.words_indexed_to || text.size() < index.automaton.length) clear_index(index);
    if (!has_blank(needle)) {
        if (needle.empty()) return true;
        index_words(index, text);
        if (!index.pieces.empty()) {
            if (needle.size() <= SubstringIndex::max_short_word_length && !index.short_words.empty() &&
                short_word_slot(index.short_words, short_word_key(needle)) != 0)
                return true;
            if (piece_slot(index.pieces, text, needle, hash_of(needle)).length != 0) return true;
        }
        // The bytes after the last blank are a word still to be ended.
        if (index.words_indexed_to < text.size() &&
            std::string_view(text).substr(index.words_indexed_to).find(needle) != std::string_view::npos)
            return true;
        if (!index.has_long_word) return false;
    }
    return automaton_contains(index.automaton, text, needle);
}
