/*
 * Opens the chosen sources and then polls them in a single loop, handing what they bring to one
 * shared Feed. open() comes first and fills the lists that turn() walks; run() repeats turn()
 * until a stop or the end of the input. Datagrams go to the Feed with the decoders of their
 * socket, while text lines go with the context of their own source, so that sources do not mix.
 */
#include "feed/sources.h"

#include <utility>

#include "feed/decoder_folders.h"

// Standard input passes unknown_day where followed files pass their `since`, so that choice does
// not reach it. Both callbacks hold `this`.
FeedSources::FeedSources(Feed& feed, UtcClock clock, std::function<void(const std::string&)> say)
    : feed_(feed),
      clock_(std::move(clock)),
      say_(std::move(say)),
      input_lines_(
          [this](std::string_view line) { feed_.take_line(line, input_context_, unknown_day, "standard input"); },
          [this] { feed_.pass(PassedOver::line_too_long); }) {}

FeedSources::~FeedSources() {
    for (UdpSocket socket : sockets_) close_udp_socket(socket);
}

// The first failure returns at once; sockets opened before it stay in sockets_ until the
// destructor closes them.
std::string FeedSources::open(const SourceChoice& choice, const std::string& data_home) {
    {
        // A network that fails to start matters only when a UDP endpoint was chosen; files and
        // standard input go on without it.
        const std::string problem = start_network();
        if (!problem.empty() && !choice.udp.empty()) return "cannot use the network: " + problem;
    }
    for (const UdpEndpoint& endpoint : choice.udp) {
        UdpSocket socket = no_udp_socket;
        bool in_use = false;
        const std::string where = address_text(endpoint.address) + ":" + std::to_string(endpoint.port);
        const std::string problem = open_udp_socket(endpoint, choice.udp_interfaces, socket, in_use);
        if (in_use)
            return "UDP port " + std::to_string(endpoint.port) + " (" + where +
                   ") is in use by another program; to share the decoder's messages with it, set the "
                   "decoder's UDP Server to a multicast group such as 239.255.0.1 and give both programs "
                   "that group: hearmap-feed --udp 239.255.0.1:" +
                   std::to_string(endpoint.port);
        if (!problem.empty()) return "cannot listen on UDP " + where + ": " + problem;
        // Both lists grow together: turn() finds a socket's decoders by the same index.
        sockets_.push_back(socket);
        udp_decoders_.push_back(std::make_unique<UdpDecoders>("UDP " + where, clock_));
        names_ += ", UDP " + where;
    }
    for (const std::string& argument : choice.follow) {
        const FollowTarget target = follow_target(argument, data_home, clock_());
        if (!target.problem.empty()) return "--follow " + argument + ": " + target.problem;
        auto entry = std::make_unique<Followed>();
        // The Followed lives on the heap, so this pointer stays good when `entry` is moved into
        // followed_. The callback reads the name through it at each line, so the name may be set
        // after the follower is made, but before the first look.
        Followed* item = entry.get();
        auto take = [this, item, since = choice.since](std::string_view line) {
            feed_.take_line(line, item->context, since, item->name);
        };
        auto lost = [this] { feed_.pass(PassedOver::line_too_long); };
        switch (target.files) {
        case FollowedFiles::month_files:
            item->follower = std::make_unique<MonthFilesFollower>(target.path, choice.start, clock_, take, lost);
            item->name = "the month files of " + target.path;
            break;
        case FollowedFiles::split_files:
            item->follower = std::make_unique<SplitFilesFollower>(target.path, choice.start, clock_, take, lost);
            item->name = "WSJT-X's files in " + target.path;
            break;
        case FollowedFiles::one_file:
            item->follower = std::make_unique<FileFollower>(target.path, choice.start, take, lost);
            item->name = target.path;
            break;
        }
        // A problem at this first look stops the start; in turn() the same problem is only said.
        const std::string problem = item->follower->look();
        if (!problem.empty()) return "cannot read " + item->follower->path() + ": " + problem;
        if (!item->follower->is_open()) say_("waiting for " + item->follower->path() + " to appear");
        names_ += ", " + item->name;
        followed_.push_back(std::move(entry));
    }
    input_open_ = choice.standard_input;
    if (choice.standard_input) names_ += ", standard input";
    return "";
}

FeedSources::Turn FeedSources::turn() {
    const int look_interval_ms = 200;
    const InputReady ready = wait_for_input(sockets_, input_open_, followed_.empty() ? 1000 : look_interval_ms);
    Turn turn;
    for (size_t i = 0; i < sockets_.size(); ++i)
        if (ready.sockets[i])
            receive_datagrams(sockets_[i], [this, &decoders = *udp_decoders_[i]](const uint8_t* bytes, size_t size) {
                feed_.take_datagram(bytes, size, decoders);
            });
    if (ready.input) {
        char buffer[65536];
        // Above 0 is data and 0 is the end; a negative result matches neither branch and leaves
        // the input open for the next turn.
        const int64_t got = read_input(buffer, sizeof buffer);
        if (got > 0) input_lines_.add(buffer, static_cast<size_t>(got));
        if (got == 0) {
            input_lines_.finish();
            input_open_ = false;
            // The pipe was the only source: what came is taken, and the feed ends.
            if (sockets_.empty() && followed_.empty()) {
                turn.ended = true;
                return turn;
            }
        }
    }
    for (auto& item : followed_) {
        const std::string problem = item->follower->look();
        if (!problem.empty() && problem != item->complaint)
            say_("cannot read " + item->follower->path() + ": " + problem);
        // Stored even when empty: a problem that lasts is said once, but one that clears and comes
        // back is said again.
        item->complaint = problem;
    }
    feed_.write_waiting();
    // Fetched after the write, so that a message the write raises is said in the same turn.
    for (const std::string& message : feed_.take_messages()) say_(message);
    turn.counts = ready.counts;
    turn.stop = ready.stop;
    return turn;
}

void FeedSources::run(const std::function<void()>& counts_asked) {
    for (;;) {
        const Turn turn = this->turn();
        if (turn.ended) return;
        // Counts come before the stop, so a turn that asks for both still reports them.
        if (turn.counts) counts_asked();
        if (turn.stop) return;
    }
}
