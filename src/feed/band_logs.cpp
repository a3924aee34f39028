/*
 * Keeps one HeardLog per band: of() makes a band's log on first use and the map owns it from then
 * on. The other methods here walk that map, so a band without a decode has no log and gives no
 * messages.
 */
#include "feed/band_logs.h"

#include <utility>

std::string band_log_path(const std::string& log_path, const Band& band) {
    const size_t extension = extension_start(log_path);
    return log_path.substr(0, extension) + "-" + band.name + log_path.substr(extension);
}

BandLogs::BandLogs(std::string log_path, std::string version, bool rotate, UtcClock clock, SteadyClock steady)
    : log_path_(std::move(log_path)),
      version_(std::move(version)),
      rotate_(rotate),
      clock_(std::move(clock)),
      steady_(std::move(steady)) {}

HeardLog& BandLogs::of(const Band& band) {
    // The key is the band's address, not its name: a copy of a Band would get a second log on the
    // same path. Addresses within the one table also give logs() its order.
    std::unique_ptr<HeardLog>& log = logs_[&band];
    if (!log) {
        // The day's move puts the date where the named log's extension begins, after the band's
        // name, whatever dots the name holds ("heard-1.25m" -> "heard-1.25m-2027-01-05").
        const std::string path = band_log_path(log_path_, band);
        // "heard.log" with 20m: 13 - (9 - 5) = 9, the point in "heard-20m.log".
        const size_t extension_at = path.size() - (log_path_.size() - extension_start(log_path_));
        log = std::make_unique<HeardLog>(path, version_, rotate_, clock_, steady_, HeardLog::default_waiting_bound,
                                         extension_at);
    }
    return *log;
}

void BandLogs::write_waiting() {
    for (auto& [band, log] : logs_) log->write_waiting();
}

void BandLogs::finish() {
    for (auto& [band, log] : logs_) log->finish();
}

std::vector<std::string> BandLogs::take_messages() {
    std::vector<std::string> messages;
    for (auto& [band, log] : logs_)
        for (std::string& message : log->take_messages()) messages.push_back(std::move(message));
    return messages;
}

std::vector<const HeardLog*> BandLogs::logs() const {
    std::vector<const HeardLog*> logs;
    for (const auto& [band, log] : logs_) logs.push_back(log.get());
    return logs;
}
