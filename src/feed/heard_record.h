// A decode as one record of the heard log, the six items Hearmap reads:
//   call,message,hh:mm:ss,frequency,snr,mode CR LF
// and the header line that starts a new log.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "feed/decode.h"

// Longest item of each kind, in bytes; longer ones are cut (at a UTF-8 character's start). A call
// is at most 11 characters on the air, a message at most 37; the rest is room for what a decoder
// may add.
constexpr size_t call_cap = 16;
constexpr size_t message_cap = 64;
constexpr size_t frequency_cap = 12;
constexpr size_t mode_cap = 8;

// `text` as an item: a comma, a double quote, a control byte (below 32, and 127) and the byte 26
// that ends Hearmap's reading of a file each become a blank, so that the item neither ends early,
// nor opens a quoted item, nor breaks the line; then cut to `cap` bytes.
std::string heard_item(std::string_view text, size_t cap);

// "hh:mm:ss" of a second of the day.
std::string time_item(int32_t seconds_of_day);

// The record of a decode sent by `call`, with its CR LF.
std::string heard_record(const Decode& decode, std::string_view call);

// The first line of a new log: a leading item and six more. Hearmap reads the leading item, then
// the six as the log's first record, which it never draws, so a log of this line alone charts
// nothing and reports nothing.
std::string heard_log_header(std::string_view version);

// How the bytes at the start of a file stand to the header line of a heard log, as any version of
// the feed writes it ("Hearmap heard log VERSION,call,message,time,frequency,snr,mode" and a line
// break; one written by hand may lack " VERSION"): they begin with the whole line (`length` is then its length with its line break: CR LF,
// LF or CR), they are a part of one cut short (a header whose write was cut short: no record
// follows), or they are something else.
enum class HeaderStart { whole, part, other };
HeaderStart heard_log_header_start(std::string_view bytes, size_t& length);
