// The band logs of --log-per-band: beside the named log, one log for each band its decodes were
// heard on ("heard-20m.log" beside "heard.log"), each a heard log of its own, with its header, its
// day's move ("heard-20m-2027-01-05.log") and its records waiting while it cannot be written. A
// band's log is made when the first decode of the band comes.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "feed/bands.h"
#include "feed/decode.h"
#include "feed/heard_log.h"

// The log of `band` beside `log_path`: the band's name before the extension ("heard.log" ->
// "heard-20m.log", "heard" -> "heard-20m").
std::string band_log_path(const std::string& log_path, const Band& band);

class BandLogs {
public:
    BandLogs(std::string log_path, std::string version, bool rotate, UtcClock clock,
             SteadyClock steady = system_steady_milliseconds);

    // The log of `band`, made when it is asked for the first time (and opened at its first record).
    HeardLog& of(const Band& band);
    void write(const Band& band, const Decode& decode, std::string_view call) { of(band).write(decode, call); }

    // As the named log's: what waits is tried again; at the end what still waits is lost; what
    // the user is to be told.
    void write_waiting();
    void finish();
    std::vector<std::string> take_messages();

    // The logs made so far, lowest band first.
    std::vector<const HeardLog*> logs() const;

private:
    std::string log_path_, version_;
    bool rotate_;
    UtcClock clock_;
    SteadyClock steady_;
    std::map<const Band*, std::unique_ptr<HeardLog>> logs_;  // the table's order
};
