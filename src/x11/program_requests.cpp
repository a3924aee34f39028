/*
 * Passes one request over and its answer back through two optionals under one mutex.
 */
#include "x11/program_requests.h"

DialogAnswer ProgramRequests::post_and_wait(ProgramRequest request) {
    std::unique_lock<std::mutex> lock(mutex_);
    posted_ = std::move(request);
    answer_.reset();
    waker_.wake();
    // Waiting releases the mutex, without which take() and serve() would block for good.
    served_.wait(lock, [&] { return answer_.has_value(); });
    const DialogAnswer answer = *answer_;
    answer_.reset();
    return answer;
}

std::optional<ProgramRequest> ProgramRequests::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<ProgramRequest> request;
    // Leaves posted_ empty, so a second take() gets nothing.
    request.swap(posted_);
    return request;
}

void ProgramRequests::serve(DialogAnswer answer) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answer_ = answer;
    }
    served_.notify_all();
}
