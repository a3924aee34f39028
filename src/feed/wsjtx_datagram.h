// The UDP messages of WSJT-X (and JTDX, which speaks the same protocol): the header, and the
// Decode (type 2) and WSPR Decode (type 10) messages turned into decodes, and the dial frequency of
// a Status (type 1), which a decode does not carry. Every other message is
// recognized and passed over with its reason; a datagram that is short, garbled or of another
// protocol is passed over too, never read beyond its end.
//
// The encoding is Qt's QDataStream, big-endian: quint32 magic 0xadbccbda, quint32 schema, quint32
// type, then the fields; a "utf8" string is a quint32 length and that many bytes, 0xffffffff
// standing for a null string; a bool is one byte; a float is written as a double; a QTime is a
// quint32 count of milliseconds since midnight, 0xffffffff when null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "feed/decode.h"

constexpr uint32_t wsjtx_magic = 0xadbccbdau;

struct DatagramResult {
    bool is_decode = false;
    Decode decode;                              // when is_decode
    PassedOver reason = PassedOver::not_wsjtx;  // when not
    std::string id;                             // the sender's Id (Decode, WSPR Decode, Status)
    bool is_status = false;                     // a whole Status: the sender's dial is `dial_hz`
    uint64_t dial_hz = 0;
};

DatagramResult read_wsjtx_datagram(const uint8_t* bytes, size_t size);
