// Shortcut of the scan: the heard log read on from where an earlier refresh's scan stopped.
//
// The rules read the whole log again at every refresh, and a growing log's start comes out the same
// every time. At the end of a scan this keeps a checkpoint (ScanCheckpoint): where the reading
// stopped and everything the outcome of the scan up to there depends on. The next scan, when all of
// that is shown to be as it was, takes the outcome from the checkpoint and reads only what follows.
//
// Why the outcome is the same. A scan from the start is a function of what it reads:
// - the log's bytes. The reader takes each byte from the system once, buffer after buffer, so the
//   bytes it read are one run from the start, hashed as they go (ReadTrace). The next scan reads the
//   file's bytes up to the same point again and compares their hash (XXH3-128): a log that was
//   rewritten, cut short, replaced or rotated fails. A read that met the end of the file depended
//   on where the file ended; only the last one may have, when it looked for the partner of the line
//   break just read (a CR after an LF, an LF after a CR): that look is made again on the bytes that
//   follow now (resume_reading). A scan in which any other read met the end of the file (a record
//   cut short) leaves no checkpoint. The end tests on the way all found more to read, as a file
//   with those bytes does again.
// - the settings (all nine items) and the chart's origin: compared.
// - ScanState from before the scan: the list is emptied, every item of the first record is read
//   over (a scan that left a checkpoint raised no failure), and the previous call and match text
//   are taken at the first pass; only `seconds` is read, by the first pass's echo test, which
//   compares it only when the joined texts are equal. The checkpoint keeps that pass's seconds and
//   outcome, and the next scan continues only where its `seconds` gives the same outcome. A scan of
//   fewer than two passes leaves no checkpoint (its previous seconds would be from before it).
// - the surface: the scan's operations read no pixel unless text scrolls, and start from the
//   colours and cursor that the frame leaves (compared). So the scan up to the checkpoint leaves
//   the surface as it finds it with the pixels it wrote laid over it (surface_overlay.h): those are
//   kept and laid over the surface that the frame of this refresh drew. A scroll, a bell (a pause)
//   or a palette change in the scan leaves no checkpoint.
// - the step boundaries: a scan in which a boundary did anything (a report, a hold for Pause, an
//   end) leaves no checkpoint, so the part that is not read again raised no failure and met no
//   request; and the next scan continues only while nothing is pending, so the boundaries it leaves
//   out would have done nothing (a request raised meanwhile is met at its next boundary, as if it
//   had come a moment later).
// The window shows the laid-over picture at once rather than record by record; the final picture,
// ScanState, the reports and the dialogs are those of the scan from the start.
#include "spotlog/scan_continuation.h"

#include <algorithm>
#include <utility>

#include "base/short_copy.h"
#include "spotlog/scan.h"

namespace {

bool same_settings(const Settings& a, const Settings& b) {
    return a.log_path == b.log_path && a.echo_display == b.echo_display && a.own_call == b.own_call &&
           a.watch_calls == b.watch_calls;
}

// Whether the first pass's echo test would come out as it did, with `seconds` from before the scan.
bool first_pass_as_before(const ScanCheckpoint& checkpoint, int32_t seconds) {
    if (!checkpoint.first_pass_read_seconds) return true;
    const bool echo = within_echo_window(checkpoint.first_pass_seconds, seconds);
    return echo == checkpoint.first_pass_echo;
}

// Everything the checkpoint's outcome depends on that can be seen before the log is read.
bool may_continue(const ScanContext& scan, const ScanCheckpoint& checkpoint) {
    return checkpoint.taken && same_settings(scan.settings, checkpoint.settings) &&
           scan.chart.chart_x0 == checkpoint.chart_x0 && scan.chart.chart_y0 == checkpoint.chart_y0 &&
           scan.surface.text == checkpoint.surface_at_start && first_pass_as_before(checkpoint, scan.state.seconds);
}

// Reads the bytes of the open log that the checkpoint's scan read and compares their hash; when they
// are the same, the reader goes on where that scan stopped.
bool log_as_before(ItemFiles& files, ItemFile& file, const ScanCheckpoint& checkpoint) {
    ContentHash hash;
    auto take = [](void* context, const uint8_t* bytes, size_t count) {
        hash_bytes(*static_cast<ContentHash*>(context), bytes, count);
    };
    if (!platform_look_at(file.handle, 0, checkpoint.position, take, &hash)) return false;
    const ContentHash before_position = hash;
    // The bytes from the position on (that scan may have read some of them) become the reader's
    // buffer, so that what is compared is what is read next.
    const uint64_t read_beyond = checkpoint.bytes_read - checkpoint.position;
    std::vector<uint8_t> ahead(
        static_cast<size_t>(std::max<uint64_t>(read_beyond, std::max<size_t>(files.buffer_size, 1))));
    int32_t failure = 0;
    const int64_t got = platform_read_at(file.handle, checkpoint.position, ahead.data(), ahead.size(), failure);
    if (got < 0 || static_cast<uint64_t>(got) < read_beyond) return false;
    ahead.resize(static_cast<size_t>(got));
    hash_bytes(hash, ahead.data(), static_cast<size_t>(read_beyond));
    if (hash.length != checkpoint.bytes_read || hash_digest(hash) != checkpoint.digest) return false;
    resume_reading(file, ReadingStop{checkpoint.position, checkpoint.at_end_flag, checkpoint.partner_sought},
                   before_position, std::move(ahead));
    return true;
}

}  // namespace

ScanContinuation::ScanContinuation(ScanContext& scan) {
    if (!scan.shortcuts.continued_scans) return;
    taken = true;
    watched = scan.boundary;
    if (watched.run) {
        scan.boundary.run = watch;
        scan.boundary.context = this;
    }
    ScanCheckpoint& checkpoint = scan.state.kept.checkpoint;
    at_start = scan.surface.text;
    seconds_before = scan.state.seconds;
    may = may_continue(scan, checkpoint);
    // The index of the other-calls list answers for the list it was built on: where that is the
    // checkpoint's list, it is kept aside for it before the scan's start empties both.
    if (may && scan.state.other_calls == checkpoint.values.other_calls)
        std::swap(index, scan.state.kept.other_calls_index);
}

// Notes what the surface's operations write until the scan ends, also when a boundary's hook ends
// the program in the middle of it.
ScanContinuation::~ScanContinuation() {
    if (noted) stop_noting(*noted);
}

void ScanContinuation::watch(void* context, uint32_t step_number) {
    ScanContinuation& continuation = *static_cast<ScanContinuation*>(context);
    continuation.acted = true;
    continuation.watched.run(continuation.watched.context, step_number);
}

bool ScanContinuation::take_up_checkpoint(ScanContext& scan, size_t& passes) {
    if (!taken) return false;
    ScanCheckpoint& checkpoint = scan.state.kept.checkpoint;
    ItemFile* file = open_item_file(scan.files, log_file);
    const bool continuing = may && file && steps_ahead_quiet(scan) && log_as_before(scan.files, *file, checkpoint);
    if (continuing) {
        ++checkpoint.scans_continued;
        // ScanState, the surface and the notes of what the scan draws, as the checkpoint's scan left
        // them.
        ScanState& state = scan.state;
        static_cast<ScanValues&>(state) = checkpoint.values;
        // The index of the list, where it was kept for it (it answers for exactly this list).
        std::swap(state.kept.other_calls_index, index);
        lay_overlay(scan.surface, checkpoint.drawn);
        scan.surface.text = checkpoint.surface_at_stop;
        // The notes of what this scan draws go on from what the checkpoint's scan drew.
        checkpoint.drawing.pixels = checkpoint.drawn.pixels;
        checkpoint.drawing.exact = true;
        passes = checkpoint.passes;
        first_pass =
            FirstPass{checkpoint.first_pass_read_seconds, checkpoint.first_pass_seconds, checkpoint.first_pass_echo};
    } else {
        clear_overlay(checkpoint.drawing);
        if (file) trace_reading(*file);
    }
    begin_noting(scan.surface, checkpoint.drawing);
    noted = &scan.surface;
    return continuing;
}

void ScanContinuation::first_pass_made(const ScanContext& scan) {
    if (!taken) return;
    const ScanState& state = scan.state;
    // The first pass's echo test read the seconds from before the scan where the joined texts were
    // equal (prev_call and prev_match_text are the first record's now).
    first_pass.read_seconds =
        same_joined_texts(state.current.call, state.current.match_text, state.prev_call, state.prev_match_text);
    first_pass.seconds = state.seconds;
    first_pass.echo = first_pass.read_seconds && within_echo_window(state.seconds, seconds_before);
}

void ScanContinuation::keep_checkpoint(ScanContext& scan, size_t passes) {
    if (!taken) return;
    ScanCheckpoint& checkpoint = scan.state.kept.checkpoint;
    ItemFile* file = open_item_file(scan.files, log_file);
    if (!file || !file->trace || acted || failure_pending(*scan.files.failures) || passes < 2 ||
        !checkpoint.drawing.exact)
        return;
    const ReadTrace& trace = *file->trace;
    const bool end_sought_for_partner =
        trace.ends_met == 1 && trace.partner_sought != 0 && file->at_end_flag && file->position == bytes_read(*file);
    if (trace.ends_met != 0 && !end_sought_for_partner) return;

    settle_overlay(scan.surface, checkpoint.drawing);
    std::swap(checkpoint.drawn, checkpoint.drawing);
    checkpoint.settings = scan.settings;
    checkpoint.chart_x0 = scan.chart.chart_x0;
    checkpoint.chart_y0 = scan.chart.chart_y0;
    checkpoint.position = file->position;
    checkpoint.bytes_read = bytes_read(*file);
    checkpoint.digest = digest_of_bytes_read(*file);
    checkpoint.at_end_flag = file->at_end_flag;
    checkpoint.partner_sought = end_sought_for_partner ? trace.partner_sought : 0;
    checkpoint.values = static_cast<const ScanValues&>(scan.state);
    checkpoint.passes = passes;
    checkpoint.first_pass_read_seconds = first_pass.read_seconds;
    checkpoint.first_pass_seconds = first_pass.seconds;
    checkpoint.first_pass_echo = first_pass.echo;
    checkpoint.surface_at_start = at_start;
    checkpoint.surface_at_stop = scan.surface.text;
    checkpoint.taken = true;
}
