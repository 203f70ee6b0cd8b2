/*
 * Copies files through a delegate on the main run loop and checks which stream events arrive, in
 * what order and when they must not. A test gives the input stream a Copier as delegate, schedules
 * it, opens it and then runs the loop; nothing is delivered until the loop turns. The Copier logs
 * each event, moves at most one buffer of bytes per event and marks the end, which the tests wait
 * for. The last tests remove, close or schedule the stream in another mode and expect silence.
 */
#include "platform/net/FileInputStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/FileOutputStream.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::testsupport;

namespace {

// Size of the Copier's buffer, and so the most that one event can move.
constexpr std::size_t kStep = 262144;

// Copies what its input stream offers to an output stream, one step per
// event, as a screen copies a picked movie into its documents.
class Copier : public StreamDelegate {
public:
    Copier(std::shared_ptr<FileInputStream> input, std::shared_ptr<FileOutputStream> output)
        : input_(std::move(input)), output_(std::move(output)) {}

    void handleEvent(Stream& stream, StreamEvent event) override {
        events.push_back(event);
        // Events of another stream are logged but go no further, so they can neither cause a read
        // nor change the end mark.
        if (&stream != input_.get()) return;
        if (event == StreamEventHasBytesAvailable) {
            long count = input_->read(buffer_.data(), buffer_.size());
            // Zero and negative counts write nothing; cast to an unsigned size, a negative count
            // would become a huge length.
            if (count > 0) output_->write(buffer_.data(), static_cast<std::size_t>(count));
        }
        // An error counts as an end too, so that waiting tests stop on failure as well.
        ended = event == StreamEventEndEncountered || event == StreamEventErrorOccurred;
    }

    std::vector<StreamEvent> events;
    bool ended = false;

private:
    std::shared_ptr<FileInputStream> input_;
    std::shared_ptr<FileOutputStream> output_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(kStep);
};

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs the main loop in the default mode until what was posted before has run.
void drainMainLoop() {
    bool drained = false;
    RunLoop::main().post([&] { drained = true; });
    RunLoop::main().runUntil([&] { return drained; }, std::chrono::seconds(5));
}

std::string movieBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // A pattern that depends on position, starting 0, 16, 32, 49, so that bytes lost or shifted by
    // a few places show in the comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) >> 3);
    return bytes;
}

class FileInputStreamTest : public ::testing::Test {
protected:
    // Also returns when ten seconds pass without an end, so callers have to judge by the events or
    // the copied file.
    void pumpUntilEnded(const Copier& copier) {
        RunLoop::main().runUntil([&] { return copier.ended; }, std::chrono::seconds(10));
    }

    // Declared before the two paths, which are built from it.
    TempDirectory directory;
    std::string moviePath = directory / "picked.mov";
    std::string copyPath = directory / "copy.mov";
};

}  // namespace

TEST_F(FileInputStreamTest, CopiesInStepsOfTheRunLoop) {
    // Takes five reads, four full steps and one of 1234 bytes, which is why five events with bytes
    // available are expected below.
    std::string movie = movieBytes(4 * kStep + 1234);
    // The unnamed stream is destroyed at the end of the statement, which writes the file out and
    // closes it before the input opens it.
    std::ofstream(moviePath, std::ios::binary) << movie;
    std::ofstream(copyPath, std::ios::binary) << "head:";
    auto input = FileInputStream::inputStreamWithURL(Url::fileURLWithPath(moviePath));
    ASSERT_TRUE(input);
    // Opened to append: the text already in the file has to stand before the copied movie at the
    // end.
    auto output = std::make_shared<FileOutputStream>(copyPath, true);
    auto copier = std::make_shared<Copier>(input, output);
    input->setDelegate(copier);
    input->scheduleInRunLoop(RunLoop::main());
    output->scheduleInRunLoop(RunLoop::main());
    input->open();
    output->open();
    // Opening calls the delegate not at once but from the run loop.
    EXPECT_TRUE(copier->events.empty());

    pumpUntilEnded(*copier);
    EXPECT_EQ(contentsOf(copyPath), "head:" + movie);
    std::vector<StreamEvent> expected{StreamEventOpenCompleted};
    expected.insert(expected.end(), 5, StreamEventHasBytesAvailable);
    expected.push_back(StreamEventEndEncountered);
    EXPECT_EQ(copier->events, expected);
}

TEST_F(FileInputStreamTest, EmptyFileEndsAtOnceAndMissingFileFails) {
    std::ofstream(moviePath).close();
    // Each path gets its own stream and Copier, so the end mark and the log start afresh.
    for (const std::string& path : {moviePath, directory / "missing.mov"}) {
        auto input = std::make_shared<FileInputStream>(path);
        auto copier = std::make_shared<Copier>(input, std::make_shared<FileOutputStream>(copyPath, false));
        input->setDelegate(copier);
        input->scheduleInRunLoop(RunLoop::main());
        input->open();
        pumpUntilEnded(*copier);
        ASSERT_FALSE(copier->events.empty()) << path;
        EXPECT_EQ(copier->events.back(), path == moviePath ? StreamEventEndEncountered : StreamEventErrorOccurred);
    }
    // A URL that is not a file yields no stream, so callers have to check for null.
    EXPECT_EQ(FileInputStream::inputStreamWithURL(*Url::parse("http://host/picked.mov")), nullptr);
}

TEST_F(FileInputStreamTest, RemovedOrClosedStreamsReportNothingMore) {
    std::ofstream(moviePath) << "bytes";
    auto input = std::make_shared<FileInputStream>(moviePath);
    auto copier = std::make_shared<Copier>(input, std::make_shared<FileOutputStream>(copyPath, false));
    input->setDelegate(copier);
    input->scheduleInRunLoop(RunLoop::main());
    input->open();
    // The loop has not turned since the stream was opened, so events due from the opening must be
    // held back as well.
    input->removeFromRunLoop(RunLoop::main());
    drainMainLoop();
    EXPECT_TRUE(copier->events.empty());

    // Scheduled again, then closed before the loop comes round.
    input->scheduleInRunLoop(RunLoop::main());
    // The stream is scheduled at this moment, so it is the closing alone that has to silence it.
    input->close();
    drainMainLoop();
    EXPECT_TRUE(copier->events.empty());
}

TEST_F(FileInputStreamTest, EventsWaitForTheModeTheyAreScheduledIn) {
    std::ofstream(moviePath) << "bytes";
    auto input = std::make_shared<FileInputStream>(moviePath);
    auto copier = std::make_shared<Copier>(input, std::make_shared<FileOutputStream>(copyPath, false));
    input->setDelegate(copier);
    input->scheduleInRunLoop(RunLoop::main(), "TrackingMode");
    input->open();
    // Running the default mode delivers nothing to this stream; its events are still waiting when
    // the loop runs in the named mode below.
    drainMainLoop();
    EXPECT_TRUE(copier->events.empty());
    RunLoop::main().runUntil([&] { return copier->ended; }, std::chrono::seconds(5), "TrackingMode");
    EXPECT_EQ(copier->events.back(), StreamEventEndEncountered);
}
