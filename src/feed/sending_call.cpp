#include "feed/sending_call.h"
#include "base/text_numbers.h"

#include <vector>

namespace {

std::vector<std::string_view> words_of(std::string_view message) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < message.size()) {
        while (at < message.size() && message[at] == ' ') ++at;
        const size_t start = at;
        while (at < message.size() && message[at] != ' ') ++at;
        if (at > start) words.push_back(message.substr(start, at - start));
    }
    return words;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The call in a word: the word itself, or what a hashed <CALL> holds; "" when it is no call.
std::string call_in(std::string_view word) {
    if (word.size() >= 2 && word.front() == '<' && word.back() == '>') word = word.substr(1, word.size() - 2);
    return looks_like_call(word) ? std::string(word) : std::string();
}

// A CQ's modifier: a direction, an activity or a frequency ("DX", "POTA", "290"); letters only or
// digits only, never a call.
bool is_cq_modifier(std::string_view word) {
    if (word.empty() || word.size() > 4) return false;
    bool letters = true, digits = true;
    for (char c : word) {
        letters = letters && is_letter(c);
        digits = digits && is_digit(c);
    }
    return letters || digits;
}

}  // namespace

std::string_view message_first_word(std::string_view message) {
    const size_t start = message.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    const size_t end = message.find(' ', start);
    return message.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool looks_like_call(std::string_view text) {
    if (text.size() < 3 || text.size() > 11) return false;
    bool letter = false, digit = false;
    for (char c : text) {
        if (is_letter(c)) letter = true;
        else if (is_digit(c)) digit = true;
        else if (c != '/') return false;
    }
    return letter && digit && text.front() != '/' && text.back() != '/';
}

std::string sending_call(std::string_view message) {
    const std::vector<std::string_view> words = words_of(message);
    if (words.size() < 2) return "";  // one word: free text or telemetry
    if (words[0] == "CQ" || words[0] == "QRZ") {
        if (words.size() >= 3 && is_cq_modifier(words[1])) return call_in(words[2]);
        return call_in(words[1]);
    }
    if (words[0] == "DE") return call_in(words[1]);
    if (words.size() >= 4 && words[1].size() > 1 && words[1].back() == ';') return call_in(words[3]);
    // TO CALL ...: the addressee must itself be a call (a hashed one the decoder could not
    // resolve, "<...>", counts), or the words are free text.
    const bool hashed = words[0].size() >= 2 && words[0].front() == '<' && words[0].back() == '>';
    if (!hashed && call_in(words[0]).empty()) return "";
    return call_in(words[1]);
}

std::string wspr_sending_call(std::string_view callsign) { return call_in(callsign); }
