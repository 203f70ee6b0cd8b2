/*
 * Runs a writer thread behind a named pipe and steers it through flags in a shared, mutex-guarded
 * State. The writer opens the pipe, which blocks until a reader comes, posts the news to the main
 * loop, waits for release or the end of its patience, then writes and records how that ended.
 */
#include "tests/support/foundation/GatedPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"

namespace velora::testsupport {

GatedPipe::GatedPipe(std::string path, platform::Bytes content) : path_(std::move(path)), content_(std::move(content)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("no pipe at " + path_);
    // Started last, when the pipe and the members the thread uses exist.
    writer_ = std::thread([this] { write(); });
}

GatedPipe::~GatedPipe() {
    set(&State::released);
    // A writer still waiting for a reader gets one that takes nothing.
    const int reader = is(&State::writing) ? -1 : ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer_.join();
    if (reader >= 0) ::close(reader);
    ::unlink(path_.c_str());
}

void GatedPipe::set(bool State::*flag) {
    {
        std::lock_guard lock(state_->mutex);
        (*state_).*flag = true;
    }
    state_->changed.notify_all();
}

bool GatedPipe::is(bool State::*flag) {
    std::lock_guard lock(state_->mutex);
    return (*state_).*flag;
}

bool GatedPipe::awaitReader() {
    // Serves the loop while waiting, since `opened` is set by a task on that very loop.
    return platform::RunLoop::main().runUntil([this] { return is(&State::opened); }, kPatience);
}

bool GatedPipe::release() {
    {
        std::lock_guard lock(state_->mutex);
        // Checked under the mutex that the writer holds when it gives up, so only one of the two
        // outcomes can win.
        if (state_->gaveUp) return false;
        state_->released = true;
    }
    state_->changed.notify_all();
    return true;
}

bool GatedPipe::readerLeftEarly() {
    std::unique_lock lock(state_->mutex);
    // Blocks without serving the main loop. Call it after release(), or it also waits out the
    // writer's patience.
    state_->changed.wait(lock, [this] { return state_->ended; });
    return state_->leftEarly;
}

void GatedPipe::write() {
    // Blocks until a reader opens the pipe.
    const int pipe = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    set(&State::writing);
    // The main loop learns of the reader by a task of its own, which runs
    // only while the loop is free.
    platform::RunLoop::main().post([state = state_] {
        {
            std::lock_guard lock(state->mutex);
            state->opened = true;
        }
        state->changed.notify_all();
    });
    {
        std::unique_lock lock(state_->mutex);
        if (!state_->changed.wait_for(lock, kPatience, [this] { return state_->released; })) state_->gaveUp = true;
    }
    const bool whole = pipe >= 0 && writeContent(pipe);
    if (pipe >= 0) ::close(pipe);
    {
        std::lock_guard lock(state_->mutex);
        // A pipe that could not be opened does not count as left early.
        state_->leftEarly = pipe >= 0 && !whole;
        state_->ended = true;
    }
    state_->changed.notify_all();
}

bool GatedPipe::writeContent(int pipe) {
    // A reader that left makes a write fail with EPIPE, not end the process.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // The mask is this thread's own; other threads keep their handling of SIGPIPE.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    for (std::size_t at = 0; at < content_.size();) {
        // If taken whole, 150000 bytes go as 65536, 65536 and 18928; after a partial write the
        // next piece starts where it stopped.
        const ssize_t written = ::write(pipe, content_.data() + at, std::min(kPiece, content_.size() - at));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace velora::testsupport
