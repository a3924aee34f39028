// The decoders whose UDP messages come to one listening port, each known by the Id its messages
// carry (WSJT-X, or "WSJT-X - IC7300" for a named configuration), with the dials its Status
// messages named and the moments they came: a Decode does not carry the dial it was heard on.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <utility>

#include "feed/decode.h"
#include "feed/dial_history.h"
#include "feed/heard_log.h"

class UdpDecoders {
public:
    // `where` names the port for the user ("UDP 127.0.0.1:2237"); `clock` gives the moments.
    UdpDecoders(std::string where, UtcClock clock) : where_(std::move(where)), clock_(std::move(clock)) {}

    // A Status of decoder `id`: it is on `dial_hz` from now on.
    void status(const std::string& id, uint64_t dial_hz);

    // The dial decoder `id` heard `decode` on: the one in effect when its period began; for a
    // decode of a recording (off air), when the decoder's period of now began, as WSJT-X writes
    // it in its own file. 0 when no Status of it came yet.
    uint64_t dial_of(const std::string& id, const Decode& decode);

    // The decoder for the user: "UDP 127.0.0.1:2237 (WSJT-X)", its Id with the bytes that do
    // not print as blanks, cut to 40 bytes.
    std::string source_name(const std::string& id) const;

    // At most this many decoders are known at once (each Id a datagram brings is one); beyond it,
    // the one heard from longest ago is let go.
    static constexpr size_t kept_decoders = 64;

private:
    struct Decoder {
        std::string id;
        DialHistory dials;
    };
    // The decoder of `id`, made when it is new; the most recently heard first.
    Decoder& decoder(const std::string& id);

    std::string where_;
    UtcClock clock_;
    std::list<Decoder> decoders_;
};
