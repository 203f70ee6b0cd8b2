/*
 * A push parser for audio files: callers hand in blocks of any size, and properties and packets
 * come back through two callbacks. ID3 tags are skipped first, then the leading bytes select a
 * format reader, which fills in the shared facts and calls formatKnown and packets on this object.
 * Bytes that are not yet consumed wait in pending_, and position_ is the file offset of the first
 * of them. A flag held during callbacks refuses calls that would change this state under a running
 * reader.
 */
#include "platform/media/AudioFileStream.h"

#include <cstring>

#include "platform/media/AdtsStreamReader.h"
#include "platform/media/AiffStreamReader.h"
#include "platform/media/CafStreamReader.h"
#include "platform/media/Mp3StreamReader.h"
#include "platform/media/MediaFaults.h"
#include "platform/media/Mp4StreamReader.h"
#include "platform/media/WaveStreamReader.h"

namespace velora::platform::media {

namespace {

// Enough to see the form type at bytes 8 to 11 of RIFF and FORM files.
constexpr std::size_t kSniffBytes = 12;
constexpr std::size_t kId3HeaderSize = 10;

// Too few bytes count as no match, so a caller that needs certainty has to check the length first.
bool startsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* text) {
    const std::size_t length = std::strlen(text);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
}

// Properties travel as raw memory, so T must be trivially copyable; the vector's size is the
// property's size.
template <typename T>
std::vector<std::uint8_t> bytesOf(const T& value) {
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// Sets a flag for the length of a scope, so that callbacks cannot re-enter.
class CallbackScope {
public:
    explicit CallbackScope(bool& flag) : flag_(flag) { flag_ = true; }
    // The flag is cleared rather than restored, so two scopes on one flag must not nest.
    ~CallbackScope() { flag_ = false; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

AudioFileStream::AudioFileStream(PropertyListener listener, PacketsCallback packets, std::uint32_t fileTypeHint)
    : listener_(std::move(listener)), packetsCallback_(std::move(packets)), fileTypeHint_(fileTypeHint) {}

AudioFileStream::~AudioFileStream() = default;

// Both callbacks are required, since they are later called untested. On refusal `outStream` keeps
// its old value.
OSStatus AudioFileStream::open(PropertyListener listener, PacketsCallback packets, std::uint32_t fileTypeHint,
                               std::unique_ptr<AudioFileStream>& outStream) {
    if (!listener || !packets || MediaFaults::isRefused(MediaFaults::Operation::StreamOpen)) {
        return kAudioFileStreamError_IllegalOperation;
    }
    outStream.reset(new AudioFileStream(std::move(listener), std::move(packets), fileTypeHint));
    return kNoErr;
}

OSStatus AudioFileStream::parseBytes(std::span<const std::uint8_t> bytes, std::uint32_t flags) {
    if (closed_ || inCallback_) return kAudioFileStreamError_IllegalOperation;
    // The first failure is final: later calls return the same code without parsing.
    if (failure_ != kNoErr) return failure_;
    if (flags & kAudioFileStreamParseFlag_Discontinuity) {
        // The dropped bytes still count as passed: at position 1000 with 200 pending, the new
        // block is taken to start at 1200.
        position_ += static_cast<std::int64_t>(pending_.size());
        pending_.clear();
        if (reader_) reader_->discontinuity();
    }
    const bool fromPending = !pending_.empty();
    // Leftovers are joined with the new block; without any, the caller's buffer is parsed in place
    // and only its unread tail is copied. In the joined case the input is a view of pending_, so
    // nothing may change that vector during consume. That holds because parseBytes, seek and close
    // refuse to run inside a callback.
    if (fromPending) pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    const std::span<const std::uint8_t> input = fromPending ? std::span<const std::uint8_t>(pending_) : bytes;

    const ReadResult result = consume(input);
    if (fromPending) {
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(result.consumed));
    } else {
        pending_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(result.consumed), bytes.end());
    }
    position_ += static_cast<std::int64_t>(result.consumed);
    failure_ = result.status;
    // A reader that leaves more than its own limit unread is not finding packets, so the data is
    // called invalid instead of being buffered without end. Before a reader exists, fewer than
    // kSniffBytes can be left over.
    if (failure_ == kNoErr && reader_ && pending_.size() > reader_->maxPendingBytes()) {
        failure_ = kAudioFileStreamError_InvalidFile;
    }
    return failure_;
}

// The loop repeats only after skipping tag bytes or choosing a reader. The reader runs at most
// once a call and gets all the remaining bytes.
ReadResult AudioFileStream::consume(std::span<const std::uint8_t> bytes) {
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const auto rest = bytes.subspan(offset);
        // A tag can span several blocks: 4000 bytes arriving in blocks of 1500 are skipped as
        // 1500, 1500 and 1000.
        if (tagBytesLeft_ > 0) {
            const auto skipped = static_cast<std::size_t>(std::min<std::uint64_t>(tagBytesLeft_, rest.size()));
            tagBytesLeft_ -= skipped;
            offset += skipped;
            continue;
        }
        if (!reader_) {
            OSStatus status = kNoErr;
            // True means progress, so the loop looks again. False means either too few bytes, with
            // the status still kNoErr, or an unknown type; in both cases the examined bytes stay
            // unconsumed.
            if (chooseReader(rest, status)) continue;
            return {status, offset};
        }
        const ReadResult result = reader_->read(rest, position_ + static_cast<std::int64_t>(offset), *this);
        return {result.status, offset + result.consumed};
    }
    return {kNoErr, offset};
}

// Either starts skipping a tag or creates the reader, and consumes nothing itself. As it is asked
// again after a tag, several tags in a row are skipped too.
bool AudioFileStream::chooseReader(std::span<const std::uint8_t> bytes, OSStatus& status) {
    if (startsWith(bytes, 0, "ID3")) {
        if (bytes.size() < kId3HeaderSize) return false;
        // Synch-safe size: 7 bits a byte; a footer of 10 bytes when flagged.
        const std::uint64_t size = (std::uint64_t{bytes[6] & 0x7Fu} << 21) | ((bytes[7] & 0x7Fu) << 14) |
                                   ((bytes[8] & 0x7Fu) << 7) | (bytes[9] & 0x7Fu);
        // The stored size leaves out the header: size bytes 0, 0, 2, 1 mean 257, so 267 bytes are
        // skipped, or 277 with a footer.
        tagBytesLeft_ = kId3HeaderSize + size + ((bytes[5] & 0x10) ? kId3HeaderSize : 0);
        return true;
    }
    if (bytes.size() < kSniffBytes) return false;
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE")) {
        reader_ = std::make_unique<WaveStreamReader>();
    } else if (startsWith(bytes, 0, "FORM") && (startsWith(bytes, 8, "AIFF") || startsWith(bytes, 8, "AIFC"))) {
        reader_ = std::make_unique<AiffStreamReader>();
    } else if (startsWith(bytes, 0, "caff")) {
        reader_ = std::make_unique<CafStreamReader>();
    } else if (startsWith(bytes, 4, "ftyp")) {
        reader_ = std::make_unique<Mp4StreamReader>();
    } else if (bytes[0] == 0xFF && (bytes[1] & 0xF6) == 0xF0) {
        // This test has to precede the MP3 one, whose looser mask also accepts 0xFF 0xF1. Layer
        // bits of zero are what mark ADTS.
        reader_ = std::make_unique<AdtsStreamReader>();
    } else if (bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0) {
        reader_ = std::make_unique<Mp3StreamReader>();
    } else if (fileTypeHint_ == kAudioFileAAC_ADTSType) {
        // The caller's hint counts only when no signature matches, so a wrong hint cannot override
        // what the bytes show.
        reader_ = std::make_unique<AdtsStreamReader>();
    } else if (fileTypeHint_ == kAudioFileMP3Type) {
        reader_ = std::make_unique<Mp3StreamReader>();
    } else {
        status = kAudioFileStreamError_UnsupportedFileType;
        return false;
    }
    return true;
}

// Called by the reader once the facts are filled in. Optional facts are announced only when they
// have a value, so a listener that asks for an announced property gets one.
void AudioFileStream::formatKnown() {
    const AudioStreamFacts& facts = facts_;
    // Set before the first announcement, because listeners may call getProperty from inside the
    // callback and would otherwise get ValueUnknown.
    factsKnown_ = true;
    announce(kAudioFileStreamProperty_FileFormat);
    announce(kAudioFileStreamProperty_DataFormat);
    if (!facts.formatList.empty()) announce(kAudioFileStreamProperty_FormatList);
    if (!facts.magicCookie.empty()) announce(kAudioFileStreamProperty_MagicCookieData);
    if (facts.bitRate) announce(kAudioFileStreamProperty_BitRate);
    if (facts.packetSizeUpperBound) announce(kAudioFileStreamProperty_PacketSizeUpperBound);
    if (facts.maximumPacketSize) announce(kAudioFileStreamProperty_MaximumPacketSize);
    if (facts.dataOffset) announce(kAudioFileStreamProperty_DataOffset);
    if (facts.audioDataByteCount) announce(kAudioFileStreamProperty_AudioDataByteCount);
    if (facts.audioDataPacketCount) announce(kAudioFileStreamProperty_AudioDataPacketCount);
    // Also set ahead of its announcement, so a listener that queries it reads 1. It comes last,
    // when the other properties can already be read.
    readyToProducePackets_ = true;
    announce(kAudioFileStreamProperty_ReadyToProducePackets);
}

void AudioFileStream::announce(AudioFileStreamPropertyID property) {
    CallbackScope scope(inCallback_);
    std::uint32_t flags = 0;
    listener_(*this, property, &flags);
}

void AudioFileStream::packets(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t count,
                              const AudioStreamPacketDescription* descriptions) {
    CallbackScope scope(inCallback_);
    packetsCallback_(bytes, count, data, descriptions);
}

// Translates a packet number into a byte offset within the audio data. Nothing is fetched here:
// the caller has to continue with the bytes from that place.
OSStatus AudioFileStream::seek(std::int64_t packetOffset, std::int64_t& outDataByteOffset, std::uint32_t& ioFlags) {
    if (closed_ || inCallback_) return kAudioFileStreamError_IllegalOperation;
    if (!reader_ || !factsKnown_ || !facts_.dataOffset) return kAudioFileStreamError_ValueUnknown;
    bool estimated = false;
    std::int64_t byteOffset = 0;
    const OSStatus status = reader_->seek(packetOffset, byteOffset, estimated);
    if (status != kNoErr) return status;
    // Unfinished data from the old place is dropped here and in pending_; otherwise it would be
    // joined to the bytes of the new one.
    reader_->discontinuity();
    pending_.clear();
    // File positions include what precedes the audio: with data starting at 267, a byte offset of
    // 3710 means position 3977.
    position_ = *facts_.dataOffset + byteOffset;
    outDataByteOffset = byteOffset;
    ioFlags = estimated ? kAudioFileStreamSeekFlag_OffsetIsEstimated : 0;
    return kNoErr;
}

// Both property calls use this, so the size one reports is the size the other copies. Nullopt
// means that the value is not known, now or for this stream.
std::optional<std::vector<std::uint8_t>> AudioFileStream::propertyBytes(AudioFileStreamPropertyID property) const {
    const AudioStreamFacts& facts = facts_;
    // Answered even before the facts are known, as 0.
    if (property == kAudioFileStreamProperty_ReadyToProducePackets) {
        return bytesOf<std::uint32_t>(readyToProducePackets_ ? 1 : 0);
    }
    if (!factsKnown_) return std::nullopt;
    const auto optional = [](const auto& value) -> std::optional<std::vector<std::uint8_t>> {
        if (!value) return std::nullopt;
        return bytesOf(*value);
    };
    switch (property) {
    case kAudioFileStreamProperty_FileFormat:
        return bytesOf(facts.fileFormat);
    case kAudioFileStreamProperty_DataFormat:
        return bytesOf(facts.dataFormat);
    case kAudioFileStreamProperty_FormatList: {
        if (facts.formatList.empty()) return std::nullopt;
        std::vector<std::uint8_t> bytes(facts.formatList.size() * sizeof(AudioFormatListItem));
        std::memcpy(bytes.data(), facts.formatList.data(), bytes.size());
        return bytes;
    }
    case kAudioFileStreamProperty_MagicCookieData:
        if (facts.magicCookie.empty()) return std::nullopt;
        return facts.magicCookie;
    case kAudioFileStreamProperty_BitRate:
        return optional(facts.bitRate);
    case kAudioFileStreamProperty_PacketSizeUpperBound:
        // A scripted value goes first and is returned even when the reader gave no bound.
        if (const auto scripted = MediaFaults::packetSizeUpperBound()) return bytesOf(*scripted);
        return optional(facts.packetSizeUpperBound);
    case kAudioFileStreamProperty_MaximumPacketSize:
        return optional(facts.maximumPacketSize);
    case kAudioFileStreamProperty_DataOffset:
        return optional(facts.dataOffset);
    case kAudioFileStreamProperty_AudioDataByteCount:
        return optional(facts.audioDataByteCount);
    case kAudioFileStreamProperty_AudioDataPacketCount:
        return optional(facts.audioDataPacketCount);
    default:
        return std::nullopt;
    }
}

// Separates an unknown property from a known one without a value, which get different errors. A
// property added to the switch in propertyBytes has to be listed here as well, or it is refused
// before its value is looked up.
bool AudioFileStream::isSupported(AudioFileStreamPropertyID property) {
    for (const AudioFileStreamPropertyID supported :
         {kAudioFileStreamProperty_ReadyToProducePackets, kAudioFileStreamProperty_FileFormat,
          kAudioFileStreamProperty_DataFormat, kAudioFileStreamProperty_FormatList,
          kAudioFileStreamProperty_MagicCookieData, kAudioFileStreamProperty_BitRate,
          kAudioFileStreamProperty_PacketSizeUpperBound, kAudioFileStreamProperty_MaximumPacketSize,
          kAudioFileStreamProperty_DataOffset, kAudioFileStreamProperty_AudioDataByteCount,
          kAudioFileStreamProperty_AudioDataPacketCount}) {
        if (property == supported) return true;
    }
    return false;
}

OSStatus AudioFileStream::getPropertyInfo(AudioFileStreamPropertyID property, std::uint32_t* outDataSize,
                                          bool* outWritable) const {
    if (closed_) return kAudioFileStreamError_IllegalOperation;
    if (!isSupported(property)) return kAudioFileStreamError_UnsupportedProperty;
    const auto bytes = propertyBytes(property);
    if (!bytes) return kAudioFileStreamError_ValueUnknown;
    if (outDataSize) *outDataSize = static_cast<std::uint32_t>(bytes->size());
    if (outWritable) *outWritable = false;
    return kNoErr;
}

OSStatus AudioFileStream::getProperty(AudioFileStreamPropertyID property, std::uint32_t& ioDataSize,
                                      void* outData) const {
    if (closed_) return kAudioFileStreamError_IllegalOperation;
    if (!isSupported(property)) return kAudioFileStreamError_UnsupportedProperty;
    const auto bytes = propertyBytes(property);
    if (!bytes) return kAudioFileStreamError_ValueUnknown;
    // A larger buffer is accepted and ioDataSize shrinks to the bytes written. With one that is
    // too small nothing is copied and ioDataSize stays as it was.
    if (ioDataSize < bytes->size() || !outData) return kAudioFileStreamError_BadPropertySize;
    std::memcpy(outData, bytes->data(), bytes->size());
    ioDataSize = static_cast<std::uint32_t>(bytes->size());
    return kNoErr;
}

// Refused inside a callback, where the reader may still be running and must not be destroyed.
// Afterwards parsing, seeking, property calls and a second close all return IllegalOperation.
OSStatus AudioFileStream::close() {
    if (closed_ || inCallback_) return kAudioFileStreamError_IllegalOperation;
    closed_ = true;
    reader_.reset();
    pending_.clear();
    return kNoErr;
}

}  // namespace velora::platform::media
