// The feed's sources, all taken into one Feed by one loop: the decoders' UDP messages, their
// followed files, and jt9's lines on standard input. The waiting and the system's side are
// feed_io's; this is the order of things in each turn.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feed/decode_line.h"
#include "feed/feed.h"
#include "feed/feed_io.h"
#include "feed/file_follower.h"
#include "feed/heard_log.h"
#include "feed/line_splitter.h"
#include "feed/udp_decoders.h"
#include "feed/udp_endpoint.h"
#include "feed/utc_day.h"

// Which sources to open, as the options name them.
struct SourceChoice {
    std::vector<UdpEndpoint> udp;
    std::vector<std::string> udp_interfaces;  // where multicast groups are joined; none: loopback
    std::vector<std::string> follow;          // each as --follow gives it: wsjtx, jtdx, a folder or a file
    bool standard_input = false;
    FollowStart start = FollowStart::at_end;
    UtcDay since = unknown_day;  // decodes of followed files dated before it are passed over
};

class FeedSources {
public:
    // `say` tells the user something that does not stop the feed (a file waited for, a file that
    // cannot be read, a warning of a log, the band of a source's decodes).
    FeedSources(Feed& feed, UtcClock clock, std::function<void(const std::string&)> say);
    ~FeedSources();  // closes the sockets
    FeedSources(const FeedSources&) = delete;
    FeedSources& operator=(const FeedSources&) = delete;

    // Opens every source, the sockets first. "" or why the feed cannot start.
    std::string open(const SourceChoice& choice, const std::string& data_home);

    // The sources opened, for the user: "UDP 127.0.0.1:2237, /home/k1abc/ALL.TXT, standard input".
    std::string names() const { return names_.empty() ? "" : names_.substr(2); }

    struct Turn {
        bool stop = false;    // a stop was asked for
        bool counts = false;  // the counts were asked for
        bool ended = false;   // standard input ended and was the only source
    };
    // Waits for input (at most a short look interval while files are followed) and takes what
    // came: datagrams, standard input's bytes, and what the followed files gained.
    Turn turn();

    // Turns until a stop or the end of the only source, calling `counts_asked` at each request
    // for the counts.
    void run(const std::function<void()>& counts_asked);

private:
    // A followed file and what its lines told so far.
    struct Followed {
        std::unique_ptr<LineFollower> follower;
        std::string name;  // for the user: the file, or the decoder's files in a folder
        LineContext context;
        std::string complaint;  // the last problem said about it, so that it is said once
    };

    Feed& feed_;
    UtcClock clock_;
    std::function<void(const std::string&)> say_;
    std::vector<UdpSocket> sockets_;
    std::vector<std::unique_ptr<UdpDecoders>> udp_decoders_;  // those of each socket
    std::vector<std::unique_ptr<Followed>> followed_;
    LineContext input_context_;
    LineSplitter input_lines_;
    bool input_open_ = false;
    std::string names_;  // each name after ", "
};
