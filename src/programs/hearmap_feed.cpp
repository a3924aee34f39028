// hearmap-feed: turns the decodes of WSJT-X, JTDX and jt9 into records of Hearmap's heard log, as
// they come, so that hearmap and hearmap-render --watch chart them live.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "alerts/alert_delivery.h"
#include "alerts/alert_sound.h"
#include "base/platform_file.h"
#include "feed/alert_rule.h"
#include "feed/band_logs.h"
#include "feed/bands.h"
#include "feed/decoder_folders.h"
#include "feed/feed.h"
#include "feed/feed_io.h"
#include "feed/heard_log.h"
#include "feed/sources.h"
#include "feed/udp_endpoint.h"
#include "feed/utc_day.h"
#include "items/settings_file.h"

namespace {

// Printed to standard error after a bad option and to standard output ahead of the help text. An
// option added to the loop in main has to be added here and in help_text by hand; nothing ties the
// three together.
const char* const usage_text =
    "Usage: hearmap-feed [--udp [ADDRESS:]PORT]... [--udp-interface NAME|ADDRESS]...\n"
    "                    [--follow wsjtx|jtdx|FOLDER|FILE]... [-] [--log FILE] [--log-link]\n"
    "                    [--band BAND[,BAND...]] [--log-per-band] [--since today | --from-start]\n"
    "                    [--live-only] [--no-rotate] [--stats]\n"
    "                    [--alert [--alert-quiet MINUTES] [--alert-sound off|FILE.wav]]\n"
    "       hearmap-feed [--log FILE] --print-log\n";

const char* const help_text =
    "Appends one record of Hearmap's heard log for each decode of WSJT-X, JTDX or jt9, as the\n"
    "decodes come, so that hearmap (and hearmap-render --watch) charts them live.\n"
    "\n"
    "Sources (any number at once; none given: --udp 127.0.0.1:2237):\n"
    "  --udp [ADDRESS:]PORT  the decoder's UDP messages (WSJT-X: Settings > Reporting > UDP Server);\n"
    "                        ADDRESS defaults to 127.0.0.1. A multicast ADDRESS (224.0.0.0 to\n"
    "                        239.255.255.255) is joined on the loopback interface, where a decoder\n"
    "                        on this computer sends it, and the port is shared with the other\n"
    "                        programs that listen to it\n"
    "  --udp-interface NAME|ADDRESS\n"
    "                        join the multicast groups on this interface (eth0, or one of its\n"
    "                        addresses) instead, for a decoder on another computer; may be given\n"
    "                        more than once. Any host on that network can then write records\n"
    "  --follow FILE         the decoder's ALL.TXT, followed as it grows (also when it is moved\n"
    "                        aside, replaced, or appears later); read from its end. A file of a\n"
    "                        year or a month (2027-ALL.TXT, 2027-01-ALL.TXT, JTDX's 202701_ALL.TXT)\n"
    "                        is followed on into the next year's or month's file\n"
    "  --follow wsjtx        WSJT-X's ALL.TXT in its data folder (~/.local/share/WSJT-X;\n"
    "                        on Windows %LOCALAPPDATA%\\WSJT-X), or the year's or month's file\n"
    "                        it writes instead when told to split it (YYYY-ALL.TXT, YYYY-MM-ALL.TXT),\n"
    "                        going over to the next one at the turn of the year or month\n"
    "  --follow jtdx         JTDX's month file YYYYMM_ALL.TXT in its data folder\n"
    "                        (~/.local/share/JTDX; on Windows %LOCALAPPDATA%\\JTDX), going over\n"
    "                        to the next month's file when JTDX starts it\n"
    "  --follow FOLDER       the decoder's file in FOLDER, such as the folder of a named\n"
    "                        configuration (\"WSJT-X - IC7300\"): month files when the folder's\n"
    "                        name begins with JTDX or it holds this or last month's, else WSJT-X's\n"
    "                        ALL.TXT or its year's or month's file\n"
    "  -                     lines as jt9 prints them, on standard input:  jt9 -8 ... | hearmap-feed -\n"
    "\n"
    "Options:\n"
    "  --log FILE    the heard log to append to (default: the log that the first item of\n"
    "                Hearmap.SET in the working directory names, as hearmap reads it). It is made\n"
    "                when it is not there; an existing file must begin with a heard log's header\n"
    "                line: the feed never writes into a decoder's own file (ALL.TXT), a file it\n"
    "                follows, or any other\n"
    "  --log-link    the log's name is a symbolic link made on purpose: write into the file it\n"
    "                leads to when the feed starts. Without it a link at the log's name is refused,\n"
    "                at the start and later, so that a link planted in a shared folder cannot lead\n"
    "                the records into another file\n"
    "  --band BAND[,BAND...]\n"
    "                write only the decodes heard on these bands (2200m, 630m, 160m, 80m, 60m,\n"
    "                40m, 30m, 20m, 17m, 15m, 12m, 10m, 6m, 4m, 2m, 1.25m, 70cm, 23cm); a decode\n"
    "                whose band is not known (jt9's lines, a dial outside the bands) is passed over\n"
    "  --log-per-band\n"
    "                also write each decode into the log of its band beside the heard log:\n"
    "                heard-20m.log beside heard.log, with its own header and day's move\n"
    "                (heard-20m-YYYY-MM-DD.log); the heard log keeps every decode\n"
    "  --since today read the followed files from the start of today (UTC) first\n"
    "  --from-start  read the followed files from their start first\n"
    "  --live-only   leave out decodes of recordings (off air), written otherwise\n"
    "  --no-rotate   keep one log; by default the first decode after 00:00 UTC moves the log aside\n"
    "                to NAME-YYYY-MM-DD.EXT (the day it holds) and starts a new one\n"
    "  --stats       on exit (and on SIGUSR1) print the decodes received, the records written,\n"
    "                what was passed over and why, and the band of each source's last decode, to\n"
    "                standard error\n"
    "  --print-log   print the full path of the heard log it would append to, and exit (the log\n"
    "                is neither made nor opened)\n"
    "\n"
    "Alerts:\n"
    "  --alert       a notification on the desktop and a short tone when a live decode comes from\n"
    "                one of the six watched calls of Hearmap.SET (\"K1JT heard\") or calls the own\n"
    "                call (\"W9XYZ calls you\"); Hearmap.SET is read again when it changes\n"
    "  --alert-quiet MINUTES  a call alerts once in MINUTES at most, for each of the two kinds\n"
    "                (default 10; 0: at every decode)\n"
    "  --alert-sound off|FILE.wav  no sound, or the WAV file FILE.wav instead of the tone\n"
    "\n"
    "Other options:\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Each record is call,message,hh:mm:ss,frequency,snr,mode and CR LF, written whole with one\n"
    "write; a new log starts with a header line. Replays (decodes whose New flag is false) and\n"
    "messages with no sending call (free text, telemetry) are not written. A write that the system\n"
    "cuts short (a full disk) is taken back; while the log cannot be written (a full disk, its\n"
    "folder gone) the records wait in memory, up to 100000, and are written when it can be again.\n"
    "\n"
    "A decode's band is that of the decoder's dial frequency when its period began: WSJT-X's UDP\n"
    "Status messages (of the same Id) tell it, and each line of its ALL.TXT; JTDX's file, its last\n"
    "line of the dial before the decode's period. The feed says when a source's band changes.\n"
    "\n"
    "When every source is ready it says on standard error which log it appends to (its full path).\n"
    "SIGINT or SIGTERM ends it after the record under way (status 0); so does the end of standard\n"
    "input when that is the only source. Status 2: a bad option, a UDP port in use, an ALL.TXT that\n"
    "cannot be read, a log that cannot be written or is no heard log, an alert sound that cannot be\n"
    "played.\n";

// The status is returned rather than the process ended here, so that main can pass it straight on.
// The reason comes first, under the program's own prefix: the launcher takes the last line with
// that prefix as the reason for a failed start, and the usage lines that follow do not begin with
// it.
int usage_error(const std::string& problem) {
    std::fprintf(stderr, "hearmap-feed: %s\n%sTry 'hearmap-feed --help' for more.\n", problem.c_str(), usage_text);
    return 2;
}

int failure(const std::string& problem) {
    std::fprintf(stderr, "hearmap-feed: %s\n", problem.c_str());
    return 2;
}

// Handed on as the callback by which the alerts' delivery and the sources report, so that their
// messages get the same prefix as those of main. The launcher finds the ready line and the reason
// for a failed start by that prefix.
void say(const std::string& text) { std::fprintf(stderr, "hearmap-feed: %s\n", text.c_str()); }

void print_counts(const Feed& feed) {
    std::fputs(feed_counts_text(feed.counts()).c_str(), stderr);
    std::fflush(stderr);
}

// Filled by the loop in main, with no check of one option against another until the loop is done.
// Lists grow with each repeat of their option, while a repeated single value keeps the last one.
struct Options {
    std::vector<UdpEndpoint> udp;
    std::vector<std::string> udp_interfaces;
    std::vector<std::string> follow;
    bool standard_input = false;
    std::string log;
    bool since_today = false, from_start = false, live_only = false, rotate = true, stats = false;
    bool print_log = false;
    bool log_link = false;
    bool alert = false, alert_option = false;  // alert_option: --alert-quiet or --alert-sound given
    int64_t alert_quiet_seconds = default_alert_quiet_seconds;
    std::string alert_sound;  // "", "off" or a WAV file
    std::vector<const Band*> bands;
    bool log_per_band = false;
};

// Milliseconds of a clock that only goes forward (the alerts' quiet times).
int64_t steady_ms() {
    // The system's time of day can be set back or forward, which would stretch or cut a call's
    // quiet time. This clock has no tie to the time of day, so only differences between its values
    // mean anything.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The alerts, from the moment every source is ready (what the followed files held before, read
// at the start, raises none): each record the feed writes goes through the rule with the calls
// of Hearmap.SET as it is now, and what it raises to the delivery's threads.
class FeedAlerts {
public:
    // The callback given to the feed holds this object's address, so the object must stay where it
    // is built and outlast the last record written; main builds it in place and keeps it past
    // feed.finish. The settings are taken once before the callback is set, so a Hearmap.SET that
    // cannot be read is reported at the start and not at the first decode.
    FeedAlerts(Feed& feed, int64_t quiet_seconds, std::optional<PcmSound> sound)
        : rule_(quiet_seconds), delivery_(std::move(sound), say) {
        take_settings();
        feed.watch_records([this](const Decode& decode, const std::string& call) {
            // Asked at every record, so that a changed Hearmap.SET counts from the next decode on;
            // the watch reads the file again only when its stamp has changed or it is not there.
            take_settings();
            const std::optional<Alert> alert = rule_.take(decode, call, calls_, steady_ms() / 1000);
            if (alert) delivery_.deliver({alert->summary, alert->body});
        });
    }

private:
    // The calls as the settings name them now; where the file cannot be read, those read before,
    // and the reason said once.
    void take_settings() {
        const SettingsRead& read = settings_.current();
        // Only a change of the problem is spoken of, or a missing file would bring a message at
        // every decode. A good reading sets problem_ back to empty without a word, so the same
        // trouble coming later is said again.
        if (read.problem != problem_) {
            problem_ = read.problem;
            if (!problem_.empty())
                say(problem_ + (have_calls_ ? "; alerts go on with the calls read before"
                                            : "; no call alerts until it can be read"));
        }
        // calls_ is left as it is here, so the calls of the last good reading go on raising
        // alerts.
        if (!read.problem.empty()) return;
        have_calls_ = true;
        calls_.own_call = read.settings.own_call;
        // The settings number the watched calls from 1 and the rule's list from 0: watch_calls[1]
        // goes to watched[0], and watch_calls[6] to watched[5].
        for (int k = 0; k < 6; ++k) calls_.watched[k] = read.settings.watch_calls[k + 1];
    }

    AlertRule rule_;
    AlertDelivery delivery_;
    SettingsFileWatch settings_;
    std::string problem_;
    AlertCalls calls_;
    bool have_calls_ = false;
};

// The bands of --band, "20m,40m": "" or what is wrong with them.
std::string read_bands(const std::string& text, std::vector<const Band*>& bands) {
    // For "20m,40m" the first turn finds the comma at 3, takes "20m" and sets start to 4; the
    // second finds no comma, takes the rest, "40m", and returns. A bad name stops the reading with
    // the bands before it already in the list, which does no harm in main, since it then exits.
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string name = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const Band* band = band_named(name);
        if (!band) return "'" + name + "' is no band; the bands are " + band_names_text();
        // Bands are compared by address. One named twice, in this list or in an earlier --band, is
        // entered once, so that main neither readies its log twice nor names it twice in the ready
        // line.
        if (std::find(bands.begin(), bands.end(), band) == bands.end()) bands.push_back(band);
        if (comma == std::string::npos) return "";
        start = comma + 1;
    }
}

// Makes a log ready to be written when the feed starts: "" or why the feed cannot start. `instead`
// says what to do instead where it is no log the feed may write into; `link_hint` where a link
// stands at its name.
std::string ready_log(HeardLog& log, const std::vector<std::string>& followed, const std::string& instead,
                      const std::string& link_hint) {
    const std::string& path = log.path();
    // The path is checked before the log is opened, so a file refused on this ground never reaches
    // open.
    const std::string refusal = log_refusal(path, followed);
    if (!refusal.empty()) return "will not write into " + path + ": " + refusal + instead;
    const std::string problem = log.open();
    // The order of these tests picks the advice. A log that open refused gets the advice to use
    // another file; failing that, a link at the name gets the hint on links; any other problem is
    // reported as it is, without advice.
    if (log.refused()) return "will not write into " + path + ": " + problem + instead;
    if (!problem.empty() && platform_is_link(path)) return "will not write into " + path + ": " + problem + link_hint;
    if (!problem.empty()) return "cannot write the heard log " + path + ": " + problem;
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    // The options are read and checked first, then the log is settled and opened, then the
    // sources, and only then is the ready line said. A failure at any of these stages returns 2
    // before the next one begins.
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Moves i past the value, so that the loop does not take it for an option, and leaves
        // target alone when the arguments have run out. It changes the loop's own i, while
        // argument is a copy and still names the option.
        const auto value = [&](std::string& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            return true;
        };
        std::string text;
        if (argument == "--help" || argument == "-h") {
            std::fputs(usage_text, stdout);
            std::fputs("\n", stdout);
            std::fputs(help_text, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("hearmap-feed %s\n", HEARMAP_VERSION);
            return 0;
        }
        if (argument == "--udp") {
            if (!value(text)) return usage_error("--udp needs [ADDRESS:]PORT");
            UdpEndpoint endpoint;
            const std::string problem = parse_udp_endpoint(text, endpoint);
            if (!problem.empty()) return usage_error("--udp " + text + ": " + problem);
            options.udp.push_back(endpoint);
        } else if (argument == "--udp-interface") {
            if (!value(text) || text.empty())
                return usage_error("--udp-interface needs an interface's NAME or ADDRESS");
            options.udp_interfaces.push_back(text);
        } else if (argument == "--follow") {
            if (!value(text) || text.empty()) return usage_error("--follow needs wsjtx, jtdx, a FOLDER or a FILE");
            options.follow.push_back(text);
        } else if (argument == "-") {
            if (options.standard_input) return usage_error("'-' is given twice");
            options.standard_input = true;
        } else if (argument == "--log") {
            // An empty name is refused because an empty options.log later means that none was
            // given.
            if (!value(options.log) || options.log.empty()) return usage_error("--log needs a FILE");
        } else if (argument == "--since") {
            if (!value(text)) return usage_error("--since needs 'today'");
            if (text != "today") return usage_error("--since takes 'today', not '" + text + "'");
            options.since_today = true;
        } else if (argument == "--from-start") {
            options.from_start = true;
        } else if (argument == "--live-only") {
            options.live_only = true;
        } else if (argument == "--log-link") {
            options.log_link = true;
        } else if (argument == "--no-rotate") {
            options.rotate = false;
        } else if (argument == "--band") {
            if (!value(text)) return usage_error("--band needs BAND[,BAND...], such as 20m or 20m,40m");
            const std::string problem = read_bands(text, options.bands);
            if (!problem.empty()) return usage_error("--band " + text + ": " + problem);
        } else if (argument == "--log-per-band") {
            options.log_per_band = true;
        } else if (argument == "--stats") {
            options.stats = true;
        } else if (argument == "--print-log") {
            options.print_log = true;
        } else if (argument == "--alert") {
            options.alert = true;
        } else if (argument == "--alert-quiet") {
            options.alert_option = true;
            if (!value(text)) return usage_error("--alert-quiet needs MINUTES");
            char* end = nullptr;
            const long minutes = std::strtol(text.c_str(), &end, 10);
            // Digits too many for a long come back from strtol as its largest value, which the
            // bound of 24 * 60 turns away. With "5m", end is left at the m and the text is
            // refused; an empty text has to be tested by itself, since end then stands at its
            // closing null.
            if (text.empty() || *end != '\0' || text[0] == '-' || text[0] == '+' || minutes > 24 * 60)
                return usage_error("--alert-quiet takes whole MINUTES from 0 to 1440, not '" + text + "'");
            options.alert_quiet_seconds = static_cast<int64_t>(minutes) * 60;
        } else if (argument == "--alert-sound") {
            options.alert_option = true;
            // An empty FILE is refused because an empty alert_sound stands for the built-in tone.
            if (!value(options.alert_sound) || options.alert_sound.empty())
                return usage_error("--alert-sound needs 'off' or a FILE.wav");
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone '-' was taken as standard input above, so what comes here is a dash with
            // something behind it that matched no option.
            return usage_error("unknown option '" + argument + "'");
        } else {
            return usage_error("unexpected argument '" + argument + "' (a file to follow is given with --follow)");
        }
    }
    // The options are held against each other only after the loop, so that their order on the
    // command line does not matter.
    if (options.since_today && options.from_start)
        return usage_error("--since today and --from-start do not go together");
    if ((options.since_today || options.from_start) && options.follow.empty())
        return usage_error(std::string(options.since_today ? "--since" : "--from-start") + " goes with --follow");
    if (options.alert_option && !options.alert) return usage_error("--alert-quiet and --alert-sound go with --alert");
    // Comes before the check of --udp-interface: with no source given, the list then holds the
    // default endpoint, which is no multicast group, and --udp-interface alone is refused.
    if (options.udp.empty() && options.follow.empty() && !options.standard_input) options.udp.push_back(UdpEndpoint{});
    if (!options.udp_interfaces.empty() &&
        std::none_of(options.udp.begin(), options.udp.end(),
                     [](const UdpEndpoint& endpoint) { return is_multicast(endpoint.address); }))
        return usage_error("--udp-interface goes with a multicast group: --udp 239.255.0.1:2237");
    // Stays empty for --alert-sound off and without --alert. The sound is read before the log is
    // opened, so a WAV file that cannot be used ends the program with no log made.
    std::optional<PcmSound> alert_sound;
    if (options.alert && options.alert_sound != "off") {
        // The tone fills the optional first, because read_wav_file needs a sound to write into and
        // an empty optional must not be dereferenced; a FILE then takes the tone's place.
        alert_sound = alert_tone();
        if (!options.alert_sound.empty()) {
            const std::string problem = read_wav_file(options.alert_sound, *alert_sound);
            if (!problem.empty()) return failure("--alert-sound " + options.alert_sound + ": " + problem);
        }
    }

    // The heard log.
    std::string log_path = options.log;
    if (log_path.empty()) {
        const SettingsLogPath named = settings_log_path();
        if (!named.problem.empty()) return failure(named.problem + "; give the heard log with --log FILE");
        log_path = named.path;
    }
    // Comes before the link is followed, so a log named through a link goes into
    // platform_full_path by the link's name, and before any log is opened.
    if (options.print_log) {
        std::printf("%s\n", platform_full_path(log_path).c_str());
        return 0;
    }
    // What to write instead, where the user named the log.
    const std::string instead =
        options.log.empty()
            ? "; write the name of a heard log of its own, such as heard.log, on the first line of Hearmap.SET "
              "(the feed makes it, and Hearmap charts it)"
            : "; give --log the name of a heard log of its own, such as heard.log (the feed makes it)";
    std::string named_through;  // the link the user named, when the log is reached through one
    // The link is followed once, here. From then on log_path is the target, so the log, the band
    // logs named after it and the ready line all go by the target, and a link pointed elsewhere
    // later does not move the records.
    if (options.log_link && platform_is_link(log_path)) {
        std::string target;
        const std::string problem = platform_link_target(log_path, target);
        if (!problem.empty()) return failure("cannot follow the link " + log_path + ": " + problem);
        named_through = log_path;
        log_path = target;
    }
    // The files that the follow options stand for at this moment, so that ready_log can refuse a
    // log that is one of them. The sources are given the options themselves and not this list.
    std::vector<std::string> followed;
    for (const std::string& argument : options.follow)
        followed.push_back(follow_target(argument, programs_data_home(), system_utc_seconds()).path);
    // The clock is handed over as a function and not as a moment, because the UTC day can turn
    // while the feed runs and the log is then moved aside.
    HeardLog log(log_path, HEARMAP_VERSION, options.rotate, system_utc_seconds);
    {
        const std::string problem =
            ready_log(log, followed, instead, "; name the file it leads to, or give --log-link when the link is yours");
        if (!problem.empty()) return failure(problem);
    }
    // The band logs that are there already are looked at as the heard log is; the others are made
    // when their first decode comes.
    BandLogs band_logs(log_path, HEARMAP_VERSION, options.rotate, system_utc_seconds);
    BandChoice band_choice;
    band_choice.only = options.bands;
    if (options.log_per_band) {
        // The feed reaches the band logs through this pointer; band_logs is declared before the
        // feed and so is destroyed after it.
        band_choice.per_band = &band_logs;
        const std::string band_instead = "; the band logs of --log-per-band are named after the heard log " + log_path +
                                         ": move that file away, or give the heard log another name";
        for (const Band* band : options.bands.empty() ? all_bands() : options.bands) {
            const std::string path = band_log_path(log_path, *band);
            // A link counts as being there even when platform_path_exists finds nothing under its
            // name, so that ready_log looks at it now and not at the band's first decode.
            if (!platform_path_exists(path) && !platform_is_link(path)) continue;
            const std::string problem =
                ready_log(band_logs.of(*band), followed, band_instead, "; a band's log is written through no link");
            if (!problem.empty()) return failure(problem);
        }
    }
    Feed feed(log, options.live_only, band_choice);
    for (const std::string& message : feed.take_messages()) say(message);

    SourceChoice choice;
    choice.udp = options.udp;
    choice.udp_interfaces = options.udp_interfaces;
    choice.follow = options.follow;
    choice.standard_input = options.standard_input;
    // --since today is a reading from the start too, with a day set besides; --from-start alone
    // leaves choice.since as it was built.
    if (options.since_today || options.from_start) choice.start = FollowStart::from_start;
    if (options.since_today) choice.since = day_of_moment(system_utc_seconds());
    FeedSources sources(feed, system_utc_seconds, say);
    {
        const std::string problem = sources.open(choice, programs_data_home());
        if (!problem.empty()) return failure(problem);
    }
    // Said when every source is ready (the sockets bound), so that whoever started it knows.
    std::string bands_text;
    for (const Band* band : options.bands) bands_text += std::string(bands_text.empty() ? "" : ", ") + band->name;
    // The launcher looks for "appending to " right after the prefix that say adds. With other
    // words there it would not see the feed as ready and would wait out its whole time at each
    // start.
    say("appending to " + platform_full_path(log_path) +
        (named_through.empty() ? "" : " (the link " + named_through + " leads there)") + " the decodes of " +
        sources.names() + (bands_text.empty() ? "" : " heard on " + bands_text) +
        (options.log_per_band ? "; each band's also to its own log beside it, such as " +
                                    platform_full_path(band_log_path(
                                        log_path, options.bands.empty() ? *band_named("20m") : *options.bands.front()))
                              : ""));

    hold_feed_signals();
    // After the signals are held, so that the alerts' threads hold them too and a stop reaches
    // the feed's own wait.
    std::optional<FeedAlerts> alerts;
    if (options.alert) alerts.emplace(feed, options.alert_quiet_seconds, std::move(alert_sound));
    // Returns when the feed is told to stop, or when standard input ends and was the only source;
    // until then the callback prints the counts whenever they are asked for.
    sources.run([&feed] { print_counts(feed); });
    // Comes before the last messages and the counts are taken, so that both cover what it still
    // does. The alerts are still in place here, so a record written at this point would go through
    // them too.
    feed.finish();
    for (const std::string& message : feed.take_messages()) say(message);
    if (options.stats) print_counts(feed);
    return 0;
}
