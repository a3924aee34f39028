// The call of the station that sent a decoded message: the station a spot on the chart stands for.
#pragma once

#include <string>
#include <string_view>

// The sending call of a message, "" when it names none (free text, telemetry, a hashed call the
// decoder could not resolve):
//   CQ [modifier] CALL [GRID]     CQ DX K1ABC FN42, CQ 290 K1ABC, QRZ K1ABC in the same way
//   TO CALL ...                   W9XYZ K1ABC -13, W9XYZ K1ABC RR73, <PJ4/W9XYZ> K1ABC/P R-07
//   DE CALL ...                   DE K1ABC
//   TO RR73; TO2 <CALL> REPORT    a DXpedition's two-in-one message: the hashed third call sent it
// A hashed <CALL> loses its brackets; compound calls (PJ4/K1ABC) and /P, /R stay whole.
std::string sending_call(std::string_view message);

// The first word of a message (blanks before it passed over): its addressee, or a WSPR message's
// call; "" for a message of blanks.
std::string_view message_first_word(std::string_view message);

// A WSPR decode's call as the decoder read it, brackets of a hashed call removed; "" when it is
// no call.
std::string wspr_sending_call(std::string_view callsign);

// True for a text shaped like a call: 3 to 11 letters, digits and slashes, with a letter and a
// digit among them.
bool looks_like_call(std::string_view text);
