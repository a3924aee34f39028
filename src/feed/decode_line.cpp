#include "feed/decode_line.h"

#include <cstdint>

#include "feed/bands.h"
#include "feed/mode_names.h"
#include "feed/utc_day.h"
#include "base/text_numbers.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The words of a line, one after the other, and what is left after them.
struct Words {
    std::string_view text;
    size_t at = 0;

    void skip_blanks() {
        while (at < text.size() && is_blank(text[at])) ++at;
    }
    std::string_view next() {
        skip_blanks();
        const size_t start = at;
        while (at < text.size() && !is_blank(text[at])) ++at;
        return text.substr(start, at - start);
    }
    std::string_view peek() {
        const size_t saved = at;
        const std::string_view word = next();
        at = saved;
        return word;
    }
    // The rest of the line as a message: from its first word up to two blanks in a row.
    std::string_view message() {
        skip_blanks();
        std::string_view rest = text.substr(at);
        const size_t marks = rest.find("  ");
        if (marks != std::string_view::npos) rest = rest.substr(0, marks);
        const size_t tab = rest.find('\t');
        if (tab != std::string_view::npos) rest = rest.substr(0, tab);
        while (!rest.empty() && is_blank(rest.back())) rest.remove_suffix(1);
        return rest;
    }
};

bool all_digits(std::string_view word, size_t length) {
    if (word.size() != length) return false;
    for (char c : word)
        if (!is_digit(c)) return false;
    return true;
}

unsigned number_at(std::string_view word, size_t at, size_t length) {
    unsigned value = 0;
    for (size_t i = 0; i < length; ++i) value = value * 10 + static_cast<unsigned>(word[at + i] - '0');
    return value;
}

// A whole number with an optional sign, as the SNR is written.
bool read_integer(std::string_view word, int32_t& value) {
    size_t at = 0;
    bool negative = false;
    if (at < word.size() && (word[at] == '-' || word[at] == '+')) negative = word[at++] == '-';
    if (at == word.size() || word.size() - at > 6) return false;
    int32_t magnitude = 0;
    for (; at < word.size(); ++at) {
        if (!is_digit(word[at])) return false;
        magnitude = magnitude * 10 + (word[at] - '0');
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// A decimal number such as the time offset ("0.0", "-1.2") or the dial frequency ("14.074").
bool is_decimal(std::string_view word) {
    size_t at = 0, digits = 0, points = 0;
    if (at < word.size() && (word[at] == '-' || word[at] == '+')) ++at;
    for (; at < word.size(); ++at) {
        if (is_digit(word[at])) ++digits;
        else if (word[at] == '.' && ++points == 1) continue;
        else return false;
    }
    return digits > 0;
}

bool is_frequency_offset(std::string_view word) {
    if (word.empty() || word.size() > 9) return false;
    for (char c : word)
        if (!is_digit(c)) return false;
    return true;
}

// hh, mm and ss (when given) as a time of day.
bool time_of(unsigned hours, unsigned minutes, unsigned seconds, int32_t& seconds_of_day) {
    if (hours > 23 || minutes > 59 || seconds > 59) return false;
    seconds_of_day = static_cast<int32_t>(hours * 3600 + minutes * 60 + seconds);
    return true;
}

// The stamp that opens a line of ALL.TXT: YYMMDD_HHMMSS (WSJT-X) or YYYYMMDD_HHMMSS (JTDX), a
// fraction of a second after it allowed.
bool read_underscore_stamp(std::string_view word, UtcDay& day, int32_t& seconds_of_day) {
    const size_t point = word.find('.');
    if (point != std::string_view::npos) {
        if (point + 1 == word.size()) return false;
        for (size_t i = point + 1; i < word.size(); ++i)
            if (!is_digit(word[i])) return false;
        word = word.substr(0, point);
    }
    const size_t underscore = word.find('_');
    if (underscore != 6 && underscore != 8) return false;
    const std::string_view date = word.substr(0, underscore), time = word.substr(underscore + 1);
    if (!all_digits(date, underscore) || !all_digits(time, 6)) return false;
    const int64_t year = underscore == 6 ? 2000 + number_at(date, 0, 2) : number_at(date, 0, 4);
    const size_t m = underscore - 4;
    const unsigned month = number_at(date, m, 2), day_of_month = number_at(date, m + 2, 2);
    if (!valid_date(year, month, day_of_month)) return false;
    if (!time_of(number_at(time, 0, 2), number_at(time, 2, 2), number_at(time, 4, 2), seconds_of_day)) return false;
    day = day_of_date(year, month, day_of_month);
    return true;
}

// YYYY-MM-DD.
bool read_dashed_date(std::string_view word, UtcDay& day) {
    if (word.size() != 10 || word[4] != '-' || word[7] != '-') return false;
    if (!all_digits(word.substr(0, 4), 4) || !all_digits(word.substr(5, 2), 2) || !all_digits(word.substr(8, 2), 2))
        return false;
    const int64_t year = number_at(word, 0, 4);
    const unsigned month = number_at(word, 5, 2), day_of_month = number_at(word, 8, 2);
    if (!valid_date(year, month, day_of_month)) return false;
    day = day_of_date(year, month, day_of_month);
    return true;
}

// HH:MM or HH:MM:SS.
bool read_colon_time(std::string_view word, int32_t& seconds_of_day) {
    if (word.size() == 5 && word[2] == ':' && all_digits(word.substr(0, 2), 2) && all_digits(word.substr(3, 2), 2))
        return time_of(number_at(word, 0, 2), number_at(word, 3, 2), 0, seconds_of_day);
    if (word.size() == 8 && word[2] == ':' && word[5] == ':' && all_digits(word.substr(0, 2), 2) &&
        all_digits(word.substr(3, 2), 2) && all_digits(word.substr(6, 2), 2))
        return time_of(number_at(word, 0, 2), number_at(word, 3, 2), number_at(word, 6, 2), seconds_of_day);
    return false;
}

// jt9's time: hhmmss, or hhmm for the one-minute modes.
bool read_decoder_time(std::string_view word, int32_t& seconds_of_day) {
    if (all_digits(word, 6))
        return time_of(number_at(word, 0, 2), number_at(word, 2, 2), number_at(word, 4, 2), seconds_of_day);
    if (all_digits(word, 4)) return time_of(number_at(word, 0, 2), number_at(word, 2, 2), 0, seconds_of_day);
    return false;
}

LineResult line_passed_over(PassedOver reason) {
    LineResult result;
    result.reason = reason;
    return result;
}

// A mode's name as a line writes it ("FT8", "FT8:").
std::string mode_word(std::string_view word) {
    if (!word.empty() && word.back() == ':') word.remove_suffix(1);
    return std::string(word);
}

// The dial a line names in MHz; 0 for a number that is no frequency.
uint64_t dial_of_word(std::string_view word) {
    uint64_t hz = 0;
    return read_megahertz(word, hz) ? hz : 0;
}

int64_t moment_of(UtcDay day, int32_t seconds_of_day) { return day * 86400 + seconds_of_day; }

// "DIAL MHz MODE" stamped at `moment`: a band-and-mode line; the mode and the dial are kept for
// the lines that follow.
bool read_band_line(Words& words, LineContext& context, int64_t moment) {
    const std::string_view dial = words.next();
    if (!is_decimal(dial) || words.next() != "MHz") return false;
    const std::string_view mode = words.next();
    if (!mode.empty()) context.mode = mode_word(mode);
    context.dials.note(moment, dial_of_word(dial));
    return true;
}

// "SNR DT DF MARK MESSAGE", the decode as jt9 and JTDX write it.
LineResult read_marked_decode(Words& words, const LineContext& context, int32_t seconds_of_day, UtcDay day) {
    LineResult result;
    Decode& decode = result.decode;
    if (!read_integer(words.next(), decode.snr) || !is_decimal(words.next()))
        return line_passed_over(PassedOver::not_a_decode_line);
    const std::string_view offset = words.next();
    if (!is_frequency_offset(offset)) return line_passed_over(PassedOver::not_a_decode_line);
    const std::string_view mark = words.next();
    if (mark.size() != 1 || is_digit(mark[0]) || (mark[0] >= 'A' && mark[0] <= 'Z') ||
        (mark[0] >= 'a' && mark[0] <= 'z'))
        return line_passed_over(PassedOver::not_a_decode_line);
    const char* name = mode_of_character(mark[0]);
    decode.mode = name ? name : !context.mode.empty() ? context.mode : std::string(mark);
    decode.frequency = std::string(offset);
    decode.message = std::string(words.message());
    decode.seconds_of_day = seconds_of_day;
    decode.day = day;
    // The stamp is the start of the decode's period.
    decode.dial_hz = day == unknown_day
                         ? context.dials.latest()
                         : context.dials.dial_at(moment_of(day, seconds_of_day), period_ms_of_mode(decode.mode));
    result.is_decode = true;
    return result;
}

// "DIAL Rx|Tx MODE SNR DT DF MESSAGE", WSJT-X 2.x.
LineResult read_wsjtx_decode(Words& words, int32_t seconds_of_day, UtcDay day) {
    const std::string_view dial = words.next(), direction = words.next();
    if (!is_decimal(dial)) return line_passed_over(PassedOver::not_a_decode_line);
    if (direction == "Tx") return line_passed_over(PassedOver::transmitted);
    if (direction != "Rx") return line_passed_over(PassedOver::not_a_decode_line);
    LineResult result;
    Decode& decode = result.decode;
    decode.mode = mode_word(words.next());
    if (decode.mode.empty() || !read_integer(words.next(), decode.snr) || !is_decimal(words.next()))
        return line_passed_over(PassedOver::not_a_decode_line);
    const std::string_view offset = words.next();
    if (!is_frequency_offset(offset)) return line_passed_over(PassedOver::not_a_decode_line);
    decode.frequency = std::string(offset);
    decode.message = std::string(words.message());
    decode.seconds_of_day = seconds_of_day;
    decode.day = day;
    decode.dial_hz = dial_of_word(dial);
    result.is_decode = true;
    return result;
}

// What follows the date and time of a line of ALL.TXT (either form of stamp): a transmission, a
// band-and-mode line, or a decode in WSJT-X's order or in JTDX's.
LineResult read_stamped_line(Words& words, LineContext& context, int32_t seconds_of_day, UtcDay day) {
    const std::string_view second = words.peek();
    if (second == "Transmitting" || second == "Tx") return line_passed_over(PassedOver::transmitted);
    {
        Words band = words;
        if (read_band_line(band, context, moment_of(day, seconds_of_day))) {
            context.day = day;
            return line_passed_over(PassedOver::band_or_mode_line);
        }
    }
    // WSJT-X writes the dial frequency first (a decimal number with a point); JTDX the SNR.
    if (second.find('.') != std::string_view::npos) return read_wsjtx_decode(words, seconds_of_day, day);
    return read_marked_decode(words, context, seconds_of_day, day);
}

}  // namespace

LineResult read_decode_line(std::string_view line, LineContext& context) {
    while (!line.empty() && (line.back() == '\r' || is_blank(line.back()))) line.remove_suffix(1);
    Words words{line};
    const std::string_view first = words.next();
    if (first.empty()) return line_passed_over(PassedOver::blank_line);
    if (first.front() == '<') return line_passed_over(PassedOver::decoder_note);  // jt9's <DecodeFinished>

    UtcDay day = unknown_day;
    int32_t seconds_of_day = 0;
    // JTDX's notes of what it does ("Reading wav file ...") carry a number in brackets after the stamp.
    if (first.back() == ')') {
        const size_t bracket = first.find('(');
        if (bracket != std::string_view::npos && read_underscore_stamp(first.substr(0, bracket), day, seconds_of_day))
            return line_passed_over(PassedOver::decoder_note);
    }
    if (read_underscore_stamp(first, day, seconds_of_day))
        return read_stamped_line(words, context, seconds_of_day, day);
    if (read_dashed_date(first, day)) {
        if (!read_colon_time(words.next(), seconds_of_day)) return line_passed_over(PassedOver::not_a_decode_line);
        return read_stamped_line(words, context, seconds_of_day, day);
    }
    if (read_decoder_time(first, seconds_of_day))
        return read_marked_decode(words, context, seconds_of_day, context.day);
    return line_passed_over(PassedOver::not_a_decode_line);
}
