/*
 * Turns an asynchronous URL load into a blocking call. run() posts the start to a shared loading
 * thread and sleeps on a condition variable, while the delegate callbacks on that thread record
 * response, data and error under the mutex and wake it. Once the load has ended or stalled, run()
 * posts the cancellation and takes the results under the same mutex.
 */
#include "platform/net/SynchronousURLLoad.h"

#include <algorithm>

#include "platform/foundation/RunLoopThread.h"
#include "platform/net/URLError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

std::optional<Bytes> SynchronousURLLoad::run(const URLRequest& request, URLResponseRef* response, ErrorRef* error,
                                             std::size_t maxLength) {
    auto load = std::make_shared<SynchronousURLLoad>();
    load->maxLength_ = maxLength;
    double timeout = request.timeoutInterval() > 0 ? request.timeoutInterval() : URLRequest::kDefaultTimeoutInterval;
    // The task's copy of the shared pointer keeps the load alive even if run() returns first.
    loadingLoop().post([load, request] { load->start(request); });
    bool ended = load->waitForEnd(std::chrono::duration<double>(timeout));
    load->stop();

    std::lock_guard lock(load->mutex_);
    if (!ended) load->error_ = URLError::make(URLError::kTimedOut);
    if (response) *response = load->response_;
    if (error) *error = load->error_;
    if (load->error_) return std::nullopt;
    return std::move(load->data_);
}

RunLoop& SynchronousURLLoad::loadingLoop() {
    // Deliberately never deleted, so the thread outlasts every load.
    static RunLoopThread* thread = new RunLoopThread("URL sync loads");
    return thread->runLoop();
}

void SynchronousURLLoad::start(const URLRequest& request) {
    // A weak reference, because the load owns the connection and a strong one back would form a
    // cycle.
    connection_ = URLConnection::connectionWithRequest(request, weak_from_this());
}

bool SynchronousURLLoad::waitForEnd(std::chrono::duration<double> timeout) {
    auto limit = std::chrono::duration_cast<SteadyClock::duration>(timeout);
    std::unique_lock lock(mutex_);
    while (!ended_) {
        // Recomputed on each pass, so every callback extends the wait: with a limit of 60 s and
        // data at 50 s, the wait lasts until 110 s.
        SteadyClock::time_point deadline = lastProgress_ + limit;
        if (progressed_.wait_until(lock, deadline) == std::cv_status::timeout && SteadyClock::now() >= deadline &&
            !ended_) {
            return false;
        }
    }
    return true;
}

// The connection goes on the loading thread, where its streams are scheduled.
void SynchronousURLLoad::stop() {
    loadingLoop().post([load = shared_from_this()] {
        if (load->connection_) load->connection_->cancel();
        load->connection_.reset();
    });
}

// Runs `change` with the mutex held, so it must not lock again or call progress().
void SynchronousURLLoad::progress(const std::function<void()>& change) {
    {
        std::lock_guard lock(mutex_);
        change();
        lastProgress_ = SteadyClock::now();
    }
    progressed_.notify_all();
}

void SynchronousURLLoad::didReceiveResponse(URLConnection&, const URLResponseRef& response) {
    progress([&] { response_ = response; });
}

void SynchronousURLLoad::didReceiveData(URLConnection&, const Bytes& data) {
    progress([&] {
        if (ended_) return;
        // With a maximum of 10 and 8 bytes held, a block of 5 adds 2 and ends the load.
        const std::size_t taken = std::min(data.size(), maxLength_ - data_.size());
        data_.insert(data_.end(), data.begin(), data.begin() + static_cast<long>(taken));
        ended_ = data_.size() == maxLength_;
    });
}

// A load that already has all it may take is not failed by its stop.
void SynchronousURLLoad::didFailWithError(URLConnection&, const ErrorRef& error) {
    progress([&] {
        if (ended_) return;
        error_ = error;
        ended_ = true;
    });
}

void SynchronousURLLoad::didFinishLoading(URLConnection&) {
    progress([&] { ended_ = true; });
}

}  // namespace velora::platform::net
