// CPU time to decode and "play" an hour of 128 kbit/s audio (MP3 and ADTS
// AAC) through the stream parser and the output queue, on the null output
// that the clock does not pace, beside `ffmpeg -i FILE -f null -` on the same
// file. Times are CPU seconds of the whole process (every thread) for ours
// and of the child for ffmpeg. The bytes go to the parser in 2048-byte reads,
// as the streamer reads them, and the packets into eight 64 KiB buffers.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "platform/media/AudioFileStream.h"
#include "platform/media/AudioQueue.h"
#include "support/system/AudioFixtures.h"
#include "support/system/TempDirectory.h"

using namespace velora::platform::media;
using velora::testsupport::AudioFixtures;
using velora::testsupport::TempDirectory;

namespace {

// An hour at 128 kbit/s is about 57,600,000 bytes, so the parser gets some 28,000 reads of 2048
// bytes.
constexpr double kSeconds = 3600;
constexpr std::size_t kReadSize = 2048;
constexpr int kBufferCount = 8;
// At 16,000 bytes a second one buffer holds about 4 s of audio, and the eight together about 33 s.
constexpr std::uint32_t kBufferSize = 64 * 1024;

// Encodes the tone on the first request for a kind and keeps its path, so both benchmarks of that
// kind read the same file. The static folder keeps the files for the whole run, and a map's
// elements stay put when others are added, so the returned reference remains valid. A kind other
// than "mp3" gets AAC.
const std::string& hourOf(const std::string& kind) {
    static TempDirectory folder;
    static std::map<std::string, std::string> files;
    auto& path = files[kind];
    if (path.empty()) {
        AudioFixtures fixtures(folder.path());
        path = kind == "mp3" ? fixtures.ffmpegTone("hour.mp3", kSeconds, {"-c:a", "libmp3lame", "-b:a", "128k"})
                             : fixtures.ffmpegTone("hour.aac", kSeconds, {"-c:a", "aac", "-b:a", "128k", "-f", "adts"});
    }
    return path;
}

// User plus system time. RUSAGE_SELF covers every thread of this process; RUSAGE_CHILDREN counts
// only children that have ended and been waited for.
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Parser to queue, as a streamer wires them, with free buffers handed back
// by the queue's callback.
class Pipeline {
public:
    void run(const std::vector<std::uint8_t>& bytes) {
        AudioFileStream::open(
            [this](AudioFileStream& stream, AudioFileStreamPropertyID property, std::uint32_t*) {
                // The queue needs the stream's format, known only from this property on; the
                // packets that follow need the queue and its buffers.
                if (property == kAudioFileStreamProperty_ReadyToProducePackets) createQueue(stream);
            },
            [this](std::uint32_t, std::uint32_t count, const void* data, const AudioStreamPacketDescription* packets) {
                take(static_cast<const std::uint8_t*>(data), count, packets);
            },
            0, stream_);
        for (std::size_t offset = 0; offset < bytes.size(); offset += kReadSize) {
            // The last read is cut to what remains: 5000 bytes go in as 2048, 2048 and 904.
            stream_->parseBytes({bytes.data() + offset, std::min(kReadSize, bytes.size() - offset)});
        }
        // The last buffer is rarely full, so take() has not sent it.
        enqueueCurrent();
        // Not immediate: the queue plays what it holds first, hence the wait for the listener to
        // set finished_.
        queue_->stop(false);
        std::unique_lock lock(mutex_);
        stopped_.wait(lock, [this] { return finished_; });
        // The queue's callbacks take mutex_, so it is not held into dispose().
        lock.unlock();
        queue_->dispose();
    }

private:
    std::unique_ptr<AudioFileStream> stream_;
    std::shared_ptr<AudioQueue> queue_;
    // Buffers ready to fill; guarded by mutex_ once the queue runs, as its callback adds to them.
    std::vector<AudioQueueBuffer*> free_;
    // The buffer being filled, out of free_ and used by the parsing side alone until it is
    // enqueued.
    AudioQueueBuffer* current_ = nullptr;
    std::vector<AudioStreamPacketDescription> descriptions_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::condition_variable freed_;
    bool finished_ = false;

    void createQueue(AudioFileStream& stream) {
        AudioStreamBasicDescription format;
        stream.getProperty(kAudioFileStreamProperty_DataFormat, format);
        AudioQueue::newOutput(
            format,
            [this](AudioQueue&, AudioQueueBuffer* buffer) {
                std::lock_guard lock(mutex_);
                free_.push_back(buffer);
                freed_.notify_one();
            },
            queue_, AudioOutput::Kind::UnpacedNull);
        std::uint32_t size = 0;
        // The cookie's size is asked first to make room for its bytes; a stream without one skips
        // this.
        if (stream.getPropertyInfo(kAudioFileStreamProperty_MagicCookieData, &size, nullptr) == kNoErr) {
            std::vector<std::uint8_t> cookie(size);
            stream.getProperty(kAudioFileStreamProperty_MagicCookieData, size, cookie.data());
            queue_->setProperty(kAudioQueueProperty_MagicCookie, cookie.data(), size);
        }
        queue_->addPropertyListener(kAudioQueueProperty_IsRunning, [this](AudioQueue& queue, AudioQueuePropertyID) {
            // Starts as running, so a read that leaves it untouched does not end the run.
            std::uint32_t running = 1;
            std::uint32_t bytes = sizeof running;
            queue.getProperty(kAudioQueueProperty_IsRunning, &running, bytes);
            std::lock_guard lock(mutex_);
            finished_ = running == 0;
            stopped_.notify_one();
        });
        // Nothing is enqueued yet, so no callback can be handing buffers back while free_ is
        // filled without the lock.
        for (int i = 0; i < kBufferCount; ++i) {
            AudioQueueBuffer* buffer = nullptr;
            queue_->allocateBuffer(kBufferSize, buffer);
            free_.push_back(buffer);
        }
        queue_->start();
    }

    void take(const std::uint8_t* data, std::uint32_t count, const AudioStreamPacketDescription* packets) {
        for (std::uint32_t i = 0; i < count; ++i) {
            // A packet is never split: with 65,400 bytes filled, one of 418 would pass 65,536, so
            // the buffer goes out and the packet opens the next. An exact fit stays.
            if (!current_ || current_->audioDataByteSize + packets[i].dataByteSize > kBufferSize) {
                enqueueCurrent();
                std::unique_lock lock(mutex_);
                // With every buffer in the queue, parsing halts here until the callback returns
                // one.
                freed_.wait(lock, [this] { return !free_.empty(); });
                current_ = free_.back();
                free_.pop_back();
                current_->audioDataByteSize = 0;
            }
            std::copy(data + packets[i].startOffset, data + packets[i].startOffset + packets[i].dataByteSize,
                      current_->audioData + current_->audioDataByteSize);
            // The offset is the fill before this packet, so the size grows only afterwards:
            // packets of 400 and 418 bytes give offsets 0 and 400.
            descriptions_.push_back({current_->audioDataByteSize, 0, packets[i].dataByteSize});
            current_->audioDataByteSize += packets[i].dataByteSize;
        }
    }

    // Does nothing without packets, as on the first call from take(). Afterwards the buffer is the
    // queue's, and current_ is cleared so that the next packet fetches another.
    void enqueueCurrent() {
        if (!current_ || descriptions_.empty()) return;
        queue_->enqueueBuffer(current_, static_cast<std::uint32_t>(descriptions_.size()), descriptions_.data());
        descriptions_.clear();
        current_ = nullptr;
    }
};

void ParserAndQueue(benchmark::State& state, const std::string& kind) {
    // Encoded and loaded before the timed loop, so neither counts.
    const auto bytes = AudioFixtures::contents(hourOf(kind));
    for (auto _ : state) {
        const double before = cpuSeconds(RUSAGE_SELF);
        Pipeline().run(bytes);
        state.SetIterationTime(cpuSeconds(RUSAGE_SELF) - before);
    }
}

void FfmpegNull(benchmark::State& state, const std::string& kind) {
    // The encoder may itself run as a child; fetching the path before the first reading keeps it
    // out of the difference.
    const std::string& path = hourOf(kind);
    for (auto _ : state) {
        const double before = cpuSeconds(RUSAGE_CHILDREN);
        AudioFixtures::run({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-f", "null", "-"});
        state.SetIterationTime(cpuSeconds(RUSAGE_CHILDREN) - before);
    }
}

BENCHMARK_CAPTURE(ParserAndQueue, mp3, std::string("mp3"))->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK_CAPTURE(FfmpegNull, mp3, std::string("mp3"))->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK_CAPTURE(ParserAndQueue, aac, std::string("aac"))->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK_CAPTURE(FfmpegNull, aac, std::string("aac"))->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
