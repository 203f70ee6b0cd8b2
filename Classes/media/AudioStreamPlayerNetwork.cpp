// The network side of the streamer: the request, its events, ICY metadata
// and seeking. Everything here runs on "InternalThread".

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/media/AudioStreamPlayer.h"
#include "Classes/Namespace.h"

namespace velora::app {

using namespace platform::media;
using platform::net::HTTPMessage;
using platform::net::HTTPReadStream;

// The lookup is exact: lower case and no leading dot. Whatever is not in the table, "WAV" or
// ".wav" included, gets the MP3 hint.
std::uint32_t AudioStreamPlayer::hintForFileExtension(const std::string& extension) {
    static const std::map<std::string, std::uint32_t> hints = {
        {"mp3", kAudioFileMP3Type},  {"wav", kAudioFileWAVEType},   {"aifc", kAudioFileAIFCType},
        {"aiff", kAudioFileAIFFType}, {"m4a", kAudioFileM4AType},    {"mp4", kAudioFileMPEG4Type},
        {"caf", kAudioFileCAFType},  {"aac", kAudioFileAAC_ADTSType},
    };
    const auto found = hints.find(extension);
    return found == hints.end() ? kAudioFileMP3Type : found->second;
}

// Only the bare type matches, so a value with parameters after it falls back to MP3, as does the
// empty text handleBytesAvailable passes when the reply has no Content-Type.
std::uint32_t AudioStreamPlayer::hintForMIMEType(const std::string& mimeType) {
    static const std::map<std::string, std::uint32_t> hints = {
        {"audio/mpeg", kAudioFileMP3Type},    {"audio/x-wav", kAudioFileWAVEType},
        {"audio/x-aiff", kAudioFileAIFFType}, {"audio/x-m4a", kAudioFileM4AType},
        {"audio/mp4", kAudioFileMPEG4Type},   {"audio/x-caf", kAudioFileCAFType},
        {"audio/aac", kAudioFileAAC_ADTSType}, {"audio/aacp", kAudioFileAAC_ADTSType},
    };
    const auto found = hints.find(mimeType);
    return found == hints.end() ? kAudioFileMP3Type : found->second;
}

bool AudioStreamPlayer::openReadStream() {
    Lock lock(lock_);
    auto request = HTTPMessage::makeRequest("GET", url_);
    request->setHeaderFieldValue("icy-metadata", "1");
    // A range needs a length known from an earlier reply, so the first request asks for the whole
    // file. The last byte of a range is inclusive: offset 500000 in a file of 4000000 bytes gives
    // "bytes=500000-3999999".
    if (fileLength_ > 0 && seekByteOffset_ > 0) {
        request->setHeaderFieldValue(
            "Range", "bytes=" + std::to_string(seekByteOffset_) + "-" + std::to_string(fileLength_ - 1));
        discontinuous_ = vbr_;
    }
    stream_ = HTTPReadStream::createForHTTPRequest(request);
    // Each reply has its own head and metadata spacing. A fresh reader makes handleBytesAvailable
    // call readHeaders again after a seek.
    reply_ = StreamReplyReader();
    stream_->setMaximumRedirects(kMaximumRedirects);
    stream_->setRefusesInsecureRedirects(true);
    if (!stream_->setShouldAutoredirect(true) || !stream_->setAcceptsHeadlessReplies(true)) {
        stream_.reset();
        presentAlertWithTitle("File Error", "Unable to configure network read stream.");
        return false;
    }
    setState(kStateWaitingForData);
    if (!stream_->open()) {
        stream_.reset();
        presentAlertWithTitle("File Error", "Unable to configure network read stream.");
        return false;
    }
    // The pointer marks which stream an event came from. handleReadFromStream compares it with
    // stream_ and drops events of a stream that a seek has already closed; it is never
    // dereferenced.
    const HTTPReadStream* current = stream_.get();
    stream_->setClient(HTTPReadStream::kHasBytesAvailable | HTTPReadStream::kErrorOccurred |
                           HTTPReadStream::kEndEncountered,
                       [this, current](int event) { handleReadFromStream(current, event); });
    // Events arrive through the run loop of the calling thread, so this must be called on the
    // thread that goes on to run that loop.
    stream_->scheduleInRunLoop(platform::RunLoop::current(), platform::RunLoop::kCommonModes);
    return true;
}

void AudioStreamPlayer::handleReadFromStream(const HTTPReadStream* stream, int eventType) {
    if (stream != stream_.get()) return;
    if (eventType == HTTPReadStream::kErrorOccurred) {
        failWithErrorCode(7);
    } else if (eventType == HTTPReadStream::kEndEncountered) {
        handleEndOfStream();
    } else if (eventType == HTTPReadStream::kHasBytesAvailable) {
        handleBytesAvailable();
    }
}

// Sends the last, partly filled buffer to the queue, then lets the queue play out. The lock is let
// go around enqueueBuffer, so the state has to be checked afresh afterwards.
void AudioStreamPlayer::handleEndOfStream() {
    {
        // Checked and set together, so that a stop() in between is not overwritten.
        Lock lock(lock_);
        if (isFinishing()) return;
        if (bytesFilled_ != 0 && state_ == kStateWaitingForData) setState(kStateFlushingEndOfFile);
    }
    if (bytesFilled_ != 0) enqueueBuffer();
    Lock lock(lock_);
    // The stream ended while the player was still waiting for data, so this counts as a network
    // failure, with the same code as a read error.
    if (state_ == kStateWaitingForData) {
        failWithErrorCode(7);
        return;
    }
    if (isFinishing()) return;
    if (audioQueue_) {
        if (audioQueue_->flush() != kNoErr) {
            failWithErrorCode(18);
            return;
        }
        // A paused queue plays nothing until resumed, so the player stays
        // paused: stopping now would leave the user no way to resume.
        if (state_ != kStatePaused) setState(kStateStopping);
        stopReason_ = kStopEndOfStream;
        // The argument false lets the queue finish the buffers it holds, where the seek's
        // stop(true) cuts them off. Without a queue there is nothing to play out, and the player
        // goes straight to stopped.
        if (audioQueue_->stop(false) != kNoErr) failWithErrorCode(18);
    } else {
        setState(kStateStopped);
        stopReason_ = kStopEndOfStream;
    }
}

void AudioStreamPlayer::readHeaders() {
    const auto response = stream_->responseHeader();
    if (!httpHeaders_) httpHeaders_ = response ? response->copyAllHeaderFields() : platform::Dict::make();
    const std::int64_t length = reply_.readHead(response.get(), seekByteOffset_);
    // Only a reply from the start of the file sets the length. It must stay that of the whole file
    // after a seek, since the Range header and the offsets in internalSeekToTime are worked out
    // from it.
    if (seekByteOffset_ == 0) fileLength_ = length;
}

void AudioStreamPlayer::handleBytesAvailable() {
    // Every reply: one after a seek may answer the range with the whole file.
    if (!reply_.hasReadHead()) readHeaders();
    // The parser is opened once, on the first bytes, and kept across seeks, because
    // internalSeekToTime asks it for packet offsets. Its two callbacks run from within parseBytes.
    if (!audioFileStream_) {
        const auto response = stream_->responseHeader();
        const std::string type = response ? response->headerFieldValue("Content-Type").value_or("") : "";
        const OSStatus status = AudioFileStream::open(
            [this](AudioFileStream& stream, AudioFileStreamPropertyID property, std::uint32_t*) {
                handlePropertyChangeForFileStream(stream, property);
            },
            [this](std::uint32_t numberBytes, std::uint32_t numberPackets, const void* data,
                   const AudioStreamPacketDescription* descriptions) {
                handleAudioPackets(numberBytes, numberPackets, data, descriptions);
            },
            hintForMIMEType(type), audioFileStream_);
        if (status != kNoErr) {
            failWithErrorCode(5);
            return;
        }
    }
    // Declared outside the locked block so that parsing, which may fill and enqueue buffers,
    // starts after this method has released the lock.
    std::vector<std::uint8_t> audio;
    {
        Lock lock(lock_);
        // A stop may have come since the event was sent. Checking for bytes first keeps read from
        // blocking while the lock is held.
        if (isFinishing() || !stream_->hasBytesAvailable()) return;
        std::uint8_t bytes[kAQDefaultBufSize];
        const long length = stream_->read(bytes, sizeof bytes);
        // Nothing read is not a failure here; the end of the stream has its own event.
        if (length == 0) return;
        if (length < 0) {
            failWithErrorCode(7);
            return;
        }
        IcyMetadataReader::Result result =
            reply_.readBody(*stream_->responseHeader(), {bytes, static_cast<std::size_t>(length)});
        if (result.damaged) {
            failWithErrorCode(7);
            return;
        }
        for (const std::string& block : result.blocks) updateMetaData(block);
        audio = std::move(result.audio);
    }
    // A read can consist of metadata alone, which leaves no audio to parse.
    if (!audio.empty()) parseAudio(audio);
}

void AudioStreamPlayer::parseAudio(std::span<const std::uint8_t> bytes) {
    // After a reopen at an offset, the flag tells the parser that these bytes do not follow on
    // from the last ones it saw.
    const std::uint32_t flags = discontinuous_ ? kAudioFileStreamParseFlag_Discontinuity : 0;
    if (audioFileStream_->parseBytes(bytes, flags) != kNoErr) failWithErrorCode(4);
}

void AudioStreamPlayer::updateMetaData(const std::string& metadata) {
    platform::NotificationCenter::defaultCenter().post(kUpdateMetadataNotification, this,
                                                       platform::Dict::make({{"metadata", metadata}}));
}

// Turns a time into a byte offset, closes the stream and stops the queue. openReadStream later
// reads seekByteOffset_ for its range. The recursive lock is held throughout, so the offset, time
// and state change together.
bool AudioStreamPlayer::internalSeekToTime(double seconds) {
    Lock lock(lock_);
    const double rate = calculatedBitRate();
    const double total = duration();
    // Without a bit rate, a length and a duration no offset can be worked out, and playback is
    // left untouched. Writing !(total > 0) also turns away a NaN duration.
    if (rate == 0 || fileLength_ < 1 || !(total > 0)) return false;
    const double target = std::clamp(seconds, 0.0, total);
    // The first guess is proportional. With data from byte 1000 to 4001000 and 200 seconds in all,
    // second 50 gives 1000 + 0.25 * 4000000 = 1001000.
    seekByteOffset_ = dataOffset_ + static_cast<std::int64_t>(target / total * static_cast<double>(fileLength_ - dataOffset_));
    const std::int64_t latest = fileLength_ - 2 * static_cast<std::int64_t>(packetBufferSize_);
    // Leaves at least two packet buffers of data to read before the end. In a very short file that
    // limit can fall before the audio data, hence the lower bound of dataOffset_.
    if (seekByteOffset_ > latest) seekByteOffset_ = std::max(latest, dataOffset_);
    seekTime_ = target;
    if (packetDuration_ > 0 && rate > 0 && audioFileStream_) {
        std::int64_t packetOffset = 0;
        std::uint32_t ioFlags = 0;
        const auto packet = static_cast<std::int64_t>(std::floor(target / packetDuration_));
        if (audioFileStream_->seek(packet, packetOffset, ioFlags) == kNoErr &&
            !(ioFlags & kAudioFileStreamSeekFlag_OffsetIsEstimated)) {
            // packetOffset counts from the start of the audio data. The time moves by the bytes
            // between guess and packet: a packet 200 bytes earlier at 160000 bits per second is
            // 200 * 8 / 160000 = 0.01 seconds, so 50 becomes 49.99. This must run before
            // seekByteOffset_ is overwritten.
            seekTime_ -= static_cast<double>((seekByteOffset_ - dataOffset_) - packetOffset) * 8.0 / rate;
            seekByteOffset_ = packetOffset + dataOffset_;
        }
    }
    if (stream_) {
        stream_->close();
        stream_.reset();
    }
    setState(kStateStopping);
    // This reason tells a seek's stop from one that ends playback.
    stopReason_ = kStopTemporarily;
    if (audioQueue_ && audioQueue_->stop(true) != kNoErr) {
        failWithErrorCode(17);
        return false;
    }
    // The queue dropped what it held; what the buffer being filled holds
    // would otherwise play ahead of the audio at the new offset.
    bytesFilled_ = 0;
    packetsFilled_ = 0;
    return true;
}

}  // namespace velora::app
