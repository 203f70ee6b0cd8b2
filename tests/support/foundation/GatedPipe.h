#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/Value.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A named pipe standing in for a file, whose bytes are written only when the
// test releases them: a reader waits on it, and the test learns whether the
// main run loop went on meanwhile. A reader on the main thread holds the
// loop, so the test cannot release in time: the writer gives up waiting
// after kPatience and writes all the same, and release() then says so. The
// writer also learns whether its reader closed the pipe before taking every
// byte, as a reader stopped half way does. Made and used on the main thread.
class GatedPipe {
public:
    static constexpr auto kPatience = std::chrono::seconds(20);
    // The bytes go in pieces of this size.
    static constexpr std::size_t kPiece = 64 * 1024;

    GatedPipe(std::string path, platform::Bytes content);
    ~GatedPipe();
    GatedPipe(const GatedPipe&) = delete;
    GatedPipe& operator=(const GatedPipe&) = delete;

    const std::string& path() const { return path_; }
    // Serves the main run loop until a reader has opened the pipe; false
    // after kPatience.
    bool awaitReader();
    // Lets the bytes go; false when the writer had given up waiting.
    bool release();
    // Waits for the writer to end; whether the reader closed the pipe before
    // it took every byte.
    bool readerLeftEarly();

private:
    // Shared with the task that tells the main loop of the reader, which
    // may run after the pipe is gone.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        // The writer has its end of the pipe; the main loop has heard of the reader.
        bool writing = false;
        bool opened = false;
        bool released = false;
        bool gaveUp = false;
        bool leftEarly = false;
        bool ended = false;
    };

    std::string path_;
    platform::Bytes content_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread writer_;

    void write();
    // Whether every byte was taken.
    bool writeContent(int pipe);
    void set(bool State::*flag);
    bool is(bool State::*flag);
};

}  // namespace velora::testsupport
