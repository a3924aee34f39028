#include "items/settings_file.h"

void read_settings_file(ItemFiles& files, int32_t number, Settings& settings, const StepBoundary& boundary) {
    open_for_items(files, settings_file_name, number);
    pass_utf8_byte_order_mark(files, number);
    step_boundary(boundary, step_open_settings);
    read_text_item(files, number, settings.log_path);
    step_boundary(boundary, step_settings_item[1]);
    read_text_item(files, number, settings.echo_display);
    step_boundary(boundary, step_settings_item[2]);
    read_text_item(files, number, settings.own_call);
    step_boundary(boundary, step_settings_item[3]);
    for (int k = 1; k <= 6; ++k) {
        read_text_item(files, number, settings.watch_calls[k]);
        step_boundary(boundary, step_settings_item[3 + k]);
    }
    close_file(files, number);
    step_boundary(boundary, step_close_settings);
}

namespace {

// Keeps the first failure of the open or the first item, and lets the reading go on as a user
// answering Yes would: the later items do not matter to the log's name.
struct FirstItemFailure {
    FailureState failures;
    int32_t code = 0;

    static void run(void* context, uint32_t step_number) {
        FirstItemFailure& kept = *static_cast<FirstItemFailure*>(context);
        if (kept.code == 0 && step_number <= step_settings_item[1]) kept.code = kept.failures.pending_failure;
        kept.failures.pending_failure = 0;
    }
};

}  // namespace

SettingsLogPath settings_log_path() {
    FirstItemFailure kept;
    ItemFiles files;
    files.failures = &kept.failures;
    Settings settings;
    read_settings_file(files, 1, settings, StepBoundary{FirstItemFailure::run, &kept});
    close_all_files(files);
    SettingsLogPath result;
    result.item = settings.log_path;
    if (kept.code != 0 && kept.code != 62) {
        result.problem = "cannot read " + settings_file_name + ": " + failure_message(kept.code);
    } else if (result.item.empty()) {
        result.problem = settings_file_name + " names no heard log in its first item";
    } else {
        result.path = resolve_path_any_case(native_path(result.item));
    }
    return result;
}

namespace {

// Keeps the first failure of any step and lets the reading go on, as a user answering Yes would.
struct FirstFailure {
    FailureState failures;
    int32_t code = 0;

    static void run(void* context, uint32_t) {
        FirstFailure& kept = *static_cast<FirstFailure*>(context);
        if (kept.code == 0) kept.code = kept.failures.pending_failure;
        kept.failures.pending_failure = 0;
    }
};

}  // namespace

SettingsRead read_settings_here() {
    FirstFailure kept;
    ItemFiles files;
    files.failures = &kept.failures;
    SettingsRead read;
    read_settings_file(files, 1, read.settings, StepBoundary{FirstFailure::run, &kept});
    close_all_files(files);
    // A file that ends early (Input past end of file) gives the items it holds.
    if (kept.code != 0 && kept.code != 62)
        read.problem = "cannot read " + settings_file_name + ": " + failure_message(kept.code);
    return read;
}

const SettingsRead& SettingsFileWatch::current() {
    FileStamp stamp;
    if (have_read_ && !path_.empty() && platform_file_stamp(path_, stamp) && stamp == stamp_) return read_;
    // The name is looked up again (the file may now be there, or under another case of its name),
    // its stamp taken before the reading, so that a change while it is read is read next time.
    path_ = resolve_path_any_case(settings_file_name);
    if (!platform_file_stamp(path_, stamp_)) path_.clear();
    read_ = read_settings_here();
    have_read_ = true;
    return read_;
}
