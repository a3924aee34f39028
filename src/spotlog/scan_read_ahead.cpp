// Shortcut of the scan: the heard log read ahead on a second thread (item_file_read_ahead.cpp says
// how and why the reading stays that of the rules). Here is what the scan adds: the reader is
// started only for a scan from the start, once the log is open and the trace of its reading begun
// (so that its blocks carry that trace's hash), only while the boundaries would do nothing; any
// boundary that acts (a report, a hold for Pause, an end) first stops it, so that nothing read
// before a pause is handed on after it; and the scan's end stops it, its thread joined.
#include "spotlog/scan_read_ahead.h"

#include "items/item_file_read_ahead.h"
#include "spotlog/scan.h"

namespace {

template <bool whole_times>
void work_out_numbers(PlainRecord& record) {
    Shortcuts shortcuts = Shortcuts::none();
    shortcuts.whole_times = whole_times;
    record.worked_out = record_numbers(record.items[2], record.snr, shortcuts);
}

}  // namespace

ScanReadAhead::ScanReadAhead(ScanContext& scan) {
    if (!scan.shortcuts.read_ahead) return;
    files = &scan.files;
    given = scan.boundary;
    if (given.run) {
        scan.boundary.run = stop_then_run;
        scan.boundary.context = this;
    }
}

ScanReadAhead::~ScanReadAhead() {
    if (files) stop_reading_ahead(*files, log_file);
}

void ScanReadAhead::stop_then_run(void* context, uint32_t step_number) {
    ScanReadAhead& ahead = *static_cast<ScanReadAhead*>(context);
    stop_reading_ahead(*ahead.files, log_file);
    ahead.given.run(ahead.given.context, step_number);
}

void read_log_ahead(ScanContext& scan) {
    if (!steps_ahead_quiet(scan)) return;
    // The numbers of each plain record (record_numbers) are worked out on the reader's thread too,
    // with the same shortcuts as the scan's.
    const PlainRecordWork numbers = scan.shortcuts.whole_times ? work_out_numbers<true> : work_out_numbers<false>;
    read_ahead(scan.files, log_file, scan.boundary.pause_requested, scan.boundary.close_requested, numbers);
}
