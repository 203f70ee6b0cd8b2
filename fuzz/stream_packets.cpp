// A streamed audio file on its way to the output queue's decoder, as the
// stream player sends it: the first byte picks the file type the reply's
// content type gave; the rest is read by the file stream parser in the
// player's pieces, and the format it announces (or the HE-AAC entry of its
// format list), its magic cookie and its packets go to an output queue that
// plays to no device as fast as it decodes. At the end the queue plays out
// what it holds and must stop.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "Classes/media/AudioStreamPlayer.h"
#include "platform/media/AudioFileStream.h"
#include "platform/media/AudioQueue.h"

using namespace velora::platform::media;
using velora::app::AudioStreamPlayer;

namespace {

constexpr std::uint32_t kFileTypes[] = {kAudioFileMP3Type,  kAudioFileAAC_ADTSType, kAudioFileM4AType,
                                        kAudioFileWAVEType, kAudioFileAIFFType,     kAudioFileCAFType};
constexpr auto kPatience = std::chrono::seconds(20);

// The player's side of one stream: the format it settles on, and the queue
// it makes at the first packets.
class Playing {
public:
    ~Playing() {
        if (queue_) queue_->dispose();
    }

    void formatChanged(AudioFileStream& stream, AudioFileStreamPropertyID property) {
        if (property == kAudioFileStreamProperty_DataFormat && format_.sampleRate == 0) {
            stream.getProperty(kAudioFileStreamProperty_DataFormat, format_);
        } else if (property == kAudioFileStreamProperty_FormatList) {
            takeFormatList(stream);
        }
    }

    void packets(AudioFileStream& stream, std::uint32_t bytes, std::uint32_t count, const void* data,
                 const AudioStreamPacketDescription* descriptions) {
        if (!queue_ && !makeQueue(stream)) return;
        AudioQueueBuffer* buffer = nullptr;
        if (bytes == 0 || queue_->allocateBuffer(bytes, buffer) != kNoErr) return;
        std::memcpy(buffer->audioData, data, bytes);
        buffer->audioDataByteSize = bytes;
        if (queue_->enqueueBuffer(buffer, descriptions ? count : 0, descriptions) == kNoErr && !started_) {
            started_ = queue_->start() == kNoErr;
        }
    }

    // A queue that started plays out what it holds and stops, as at the end
    // of a stream: its listener hears the start and then the stop.
    void finish() {
        if (!started_) return;
        if (queue_->flush() != kNoErr || queue_->stop(false) != kNoErr) std::abort();
        std::unique_lock lock(mutex_);
        if (!stopped_.wait_for(lock, kPatience, [&] { return runningReports_ == 2; })) std::abort();
    }

private:
    AudioStreamBasicDescription format_{};
    std::shared_ptr<AudioQueue> queue_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable stopped_;
    int runningReports_ = 0;

    void takeFormatList(AudioFileStream& stream) {
        std::uint32_t size = 0;
        if (stream.getPropertyInfo(kAudioFileStreamProperty_FormatList, &size, nullptr) != kNoErr) return;
        std::vector<AudioFormatListItem> entries(size / sizeof(AudioFormatListItem));
        size = static_cast<std::uint32_t>(entries.size() * sizeof(AudioFormatListItem));
        if (stream.getProperty(kAudioFileStreamProperty_FormatList, size, entries.data()) != kNoErr) return;
        entries.resize(size / sizeof(AudioFormatListItem));
        const int chosen = AudioStreamPlayer::chooseFormatListEntry(entries, true);
        if (chosen >= 0) format_ = entries[static_cast<std::size_t>(chosen)].format;
    }

    bool makeQueue(AudioFileStream& stream) {
        const auto heard = [this](AudioQueue&, AudioQueuePropertyID) {
            std::lock_guard lock(mutex_);
            ++runningReports_;
            stopped_.notify_all();
        };
        if (AudioQueue::newOutput(format_, [](AudioQueue&, AudioQueueBuffer*) {}, queue_,
                                  AudioOutput::Kind::UnpacedNull) != kNoErr ||
            queue_->addPropertyListener(kAudioQueueProperty_IsRunning, heard) != kNoErr) {
            return false;
        }
        std::uint32_t size = 0;
        if (stream.getPropertyInfo(kAudioFileStreamProperty_MagicCookieData, &size, nullptr) == kNoErr && size > 0) {
            std::vector<std::uint8_t> cookie(size);
            if (stream.getProperty(kAudioFileStreamProperty_MagicCookieData, size, cookie.data()) == kNoErr) {
                queue_->setProperty(kAudioQueueProperty_MagicCookie, cookie.data(), size);
            }
        }
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint32_t fileType = kFileTypes[data[0] % std::size(kFileTypes)];
    Playing playing;
    std::unique_ptr<AudioFileStream> stream;
    AudioFileStream::open(
        [&](AudioFileStream& parser, AudioFileStreamPropertyID property, std::uint32_t*) {
            playing.formatChanged(parser, property);
        },
        [&](std::uint32_t bytes, std::uint32_t count, const void* packets,
            const AudioStreamPacketDescription* descriptions) {
            playing.packets(*stream, bytes, count, packets, descriptions);
        },
        fileType, stream);
    for (std::size_t at = 1; at < size; at += AudioStreamPlayer::kAQDefaultBufSize) {
        const std::size_t piece = std::min<std::size_t>(AudioStreamPlayer::kAQDefaultBufSize, size - at);
        if (stream->parseBytes({data + at, piece}) != kNoErr) break;
    }
    playing.finish();
    return 0;
}
