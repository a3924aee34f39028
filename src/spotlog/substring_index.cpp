#include "spotlog/substring_index.h"

#include <cstring>

#include "base/short_copy.h"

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
//
// Every substring of every short word is noted, in a form that fits its length: a substring of one
// byte as a bit of 256, of two bytes as a bit of 65,536 (one per pair of bytes), of three to seven
// bytes as one 64-bit value that holds its bytes and its length (a key), and of eight to twelve
// bytes as a Piece, its place in the text and its hash. Bits and keys hold the bytes themselves, so
// that neither noting nor finding one reads the text, and a call's substrings are nearly all short.

// A text of 1 to 7 bytes as one 64-bit value: its bytes from the lowest byte up (the first and the
// last four, or the first, middle and last byte, which overlap where they meet), and its length in
// the top byte. Two texts have the same key exactly when they are the same.
inline uint64_t short_key(const char* bytes, size_t n) {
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
inline uint64_t short_key(std::string_view text) { return short_key(text.data(), text.size()); }

// The slot of a table of keys that holds the key, or the empty slot where it would go (0 marks an
// empty slot: no key is 0, as its length is not).
inline size_t key_slot_at(const std::vector<uint64_t>& table, uint64_t key) {
    const uint64_t hash = key * 0x9E3779B97F4A7C15u;
    return (hash ^ (hash >> 29)) & (table.size() - 1);
}
inline uint64_t& key_slot(std::vector<uint64_t>& table, uint64_t key) {
    const size_t mask = table.size() - 1;
    for (size_t i = key_slot_at(table, key);; i = (i + 1) & mask) {
        uint64_t& slot = table[i];
        if (slot == key || slot == 0) return slot;
    }
}

// Whether the key is in the table (an empty table holds none).
inline bool has_key(std::vector<uint64_t>& table, uint64_t key) { return !table.empty() && key_slot(table, key) != 0; }

// Each growth moves every entry to a new slot, all over a table larger than the cache: up to a
// million slots the table grows fourfold, so that a list of thousands of calls is moved fewer
// times; beyond, twofold, so that a huge list does not get a table far larger than it needs.
size_t grown_size(size_t size) { return size == 0 ? 1024 : size < (size_t{1} << 20) ? 4 * size : 2 * size; }

// The table of whole short words, asked once per record, grows twofold only: fuller, it is smaller
// and more of it stays in the cache.
size_t grown_twofold(size_t size) { return size == 0 ? 1024 : 2 * size; }

// The size a table of `size` slots grows to (by `grown`) to hold `entries`, staying at most three
// quarters full so that probes stay short; `size` itself when it holds them already.
size_t size_to_hold(size_t size, size_t entries, size_t (*grown)(size_t)) {
    while (4 * entries > 3 * size) size = grown(size);
    return size;
}

// Makes room for `more` keys.
void make_room_for_keys(std::vector<uint64_t>& table, size_t count, size_t more, size_t (*grown)(size_t) = grown_size) {
    const size_t size = size_to_hold(table.size(), count + more, grown);
    if (size == table.size()) return;
    std::vector<uint64_t> old(size);
    old.swap(table);
    for (uint64_t key : old)
        if (key != 0) key_slot(table, key) = key;
}

void add_key(std::vector<uint64_t>& table, size_t& count, uint64_t key) {
    uint64_t& slot = key_slot(table, key);
    if (slot == 0) {
        slot = key;
        ++count;
    }
}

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

// The slot of `table` that holds `bytes`, or the empty slot where they would go.
Piece& piece_slot(std::vector<Piece>& table, const std::string& text, std::string_view bytes, uint32_t hash) {
    const size_t mask = table.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        Piece& piece = table[i];
        if (piece.length == 0) return piece;
        if (piece.hash == hash && same_short(std::string_view(text.data() + piece.offset, piece.length), bytes))
            return piece;
    }
}

// Makes room for `more` pieces.
void make_room_for_pieces(std::vector<Piece>& table, size_t count, size_t more) {
    const size_t size = size_to_hold(table.size(), count + more, grown_size);
    if (size == table.size()) return;
    std::vector<Piece> old(size);
    old.swap(table);
    const size_t mask = table.size() - 1;
    for (const Piece& piece : old) {
        if (piece.length == 0) continue;
        size_t i = piece.hash & mask;
        while (table[i].length != 0) i = (i + 1) & mask;
        table[i] = piece;
    }
}

// Puts `bytes` (at `offset` in the text) into the table unless it is there.
void add_piece(std::vector<Piece>& table, size_t& count, const std::string& text, size_t offset, size_t length,
               uint32_t hash) {
    Piece& piece = piece_slot(table, text, std::string_view(text.data() + offset, length), hash);
    if (piece.length != 0) return;
    piece = Piece{static_cast<uint32_t>(offset), hash, static_cast<uint32_t>(length)};
    ++count;
}

inline size_t pair_bit(uint8_t first, uint8_t second) { return first | static_cast<size_t>(second) << 8; }
inline void set_bit(uint64_t* bits, size_t bit) { bits[bit / 64] |= uint64_t{1} << (bit % 64); }
inline bool bit_set(const uint64_t* bits, size_t bit) { return (bits[bit / 64] >> (bit % 64) & 1) != 0; }

// Notes every substring of the word text[start, end), and the word itself among the short words.
void add_word(SubstringIndex& index, const std::string& text, size_t start, size_t end) {
    constexpr size_t most = SubstringIndex::max_word_length * (SubstringIndex::max_word_length + 1) / 2;
    uint64_t keys[most];
    struct LongPiece {
        size_t offset, length;
        uint32_t hash;
    };
    LongPiece long_pieces[most];
    size_t key_count = 0, long_count = 0;
    if (index.byte_pairs.empty()) index.byte_pairs.assign(65536 / 64, 0);
    const char* bytes = text.data();
    for (size_t first = start; first < end; ++first) {
        set_bit(index.single_bytes, static_cast<uint8_t>(bytes[first]));
        if (first + 1 < end)
            set_bit(index.byte_pairs.data(),
                    pair_bit(static_cast<uint8_t>(bytes[first]), static_cast<uint8_t>(bytes[first + 1])));
        for (size_t length = 3; length <= SubstringIndex::max_short_word_length && first + length <= end; ++length)
            keys[key_count++] = short_key(bytes + first, length);
        if (first + SubstringIndex::max_short_word_length < end) {
            uint64_t hash = fnv_offset;
            for (size_t stop = first + 1; stop <= end; ++stop) {
                hash = hash_step(hash, bytes[stop - 1]);
                if (stop - first > SubstringIndex::max_short_word_length)
                    long_pieces[long_count++] = LongPiece{first, stop - first, folded(hash)};
            }
        }
    }
    // Their slots lie all over a table larger than the cache: with room made for all of them first
    // (so that the table stays where it is), their memory is asked for at once, and the waits for
    // it overlap instead of following one another.
    make_room_for_keys(index.short_pieces, index.short_piece_count, key_count);
    for (size_t i = 0; i < key_count; ++i)
        __builtin_prefetch(&index.short_pieces[key_slot_at(index.short_pieces, keys[i])]);
    for (size_t i = 0; i < key_count; ++i) add_key(index.short_pieces, index.short_piece_count, keys[i]);
    if (long_count != 0) {
        make_room_for_pieces(index.pieces, index.piece_count, long_count);
        for (size_t i = 0; i < long_count; ++i)
            add_piece(index.pieces, index.piece_count, text, long_pieces[i].offset, long_pieces[i].length,
                      long_pieces[i].hash);
    }
    if (end - start <= SubstringIndex::max_short_word_length) {
        make_room_for_keys(index.short_words, index.short_word_count, 1, grown_twofold);
        add_key(index.short_words, index.short_word_count, short_key(bytes + start, end - start));
    }
}

// Whether the needle (1 to 12 bytes, no blank) is a substring of a word noted so far.
bool in_noted_words(SubstringIndex& index, const std::string& text, std::string_view needle) {
    const size_t n = needle.size();
    if (n == 1) return bit_set(index.single_bytes, static_cast<uint8_t>(needle[0]));
    if (n == 2)
        return !index.byte_pairs.empty() && bit_set(index.byte_pairs.data(), pair_bit(static_cast<uint8_t>(needle[0]),
                                                                                      static_cast<uint8_t>(needle[1])));
    if (n <= SubstringIndex::max_short_word_length) return has_key(index.short_pieces, short_key(needle));
    return !index.pieces.empty() && piece_slot(index.pieces, text, needle, hash_of(needle)).length != 0;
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

// Whether some byte of the eight is zero.
inline bool zero_byte_in(uint64_t eight) { return ((eight - 0x0101010101010101u) & ~eight & 0x8080808080808080u) != 0; }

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

}  // namespace

void clear_index(SubstringIndex& index) {
    std::memset(index.single_bytes, 0, sizeof index.single_bytes);
    index.byte_pairs.clear();
    index.short_pieces.clear();
    index.short_piece_count = 0;
    index.pieces.clear();
    index.piece_count = 0;
    index.short_words.clear();
    index.short_word_count = 0;
    index.words_indexed_to = 0;
    index.text_length = 0;
    index.has_long_word = false;
    index.automaton = SuffixAutomaton{};
}

namespace {

// The question of text_contains, answered by the index: by what is noted of the words where the
// needle has no blank, else by the automaton. Kept out of line, so that text_contains itself stays
// small enough to be inlined where the scan asks once per record.
[[gnu::noinline]] bool indexed_text_contains(SubstringIndex& index, const std::string& text, std::string_view needle) {
    if (text.size() < index.text_length) clear_index(index);
    index.text_length = text.size();
    if (text.size() > max_indexed_length) return text.find(needle) != std::string::npos;
    if (!has_blank(needle)) {
        if (needle.empty()) return true;
        index_words(index, text);
        if (needle.size() <= SubstringIndex::max_word_length && in_noted_words(index, text, needle)) return true;
        // The bytes after the last blank are a word still to be ended.
        if (index.words_indexed_to < text.size() &&
            std::string_view(text).substr(index.words_indexed_to).find(needle) != std::string_view::npos)
            return true;
        if (!index.has_long_word) return false;
    }
    return automaton_contains(index.automaton, text, needle);
}

}  // namespace

bool text_contains(SubstringIndex& index, const std::string& text, std::string_view needle) {
    // Mostly the needle is a short word of the list, and the list is the one of the last question:
    // then a word found in the short words' table is in the list, and the answer is the one given
    // below. A needle with a blank is no word, so its key is in no slot (a key holds all the bytes
    // of its word and the length), and it goes on below.
    if (needle.size() - 1 < SubstringIndex::max_short_word_length && text.size() == index.text_length &&
        has_key(index.short_words, short_key(needle)))
        return true;
    return indexed_text_contains(index, text, needle);
}
