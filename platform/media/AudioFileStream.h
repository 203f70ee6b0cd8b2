#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/media/AudioFileStreamConstants.h"
#include "platform/media/AudioFormat.h"
#include "platform/media/AudioStreamFacts.h"
#include "platform/media/AudioStreamReader.h"

namespace velora::platform::media {

// The platform's audio file stream parser: bytes of an audio file go in, in
// pieces of any size as they arrive; properties are announced once known, and
// packets come out with their descriptions (none for linear PCM, whose
// packets have one size). Reads MP3 (a leading ID3 tag is skipped; a Xing or
// Info frame gives counts and seek positions), ADTS AAC and HE-AAC, WAV, AIFF
// and CAF of linear PCM, and M4A laid out for streaming. The file type hint
// decides only where the bytes themselves do not (MPEG frames after junk).
//
// Properties are announced in this order, those unknown skipped: FileFormat,
// DataFormat, FormatList, MagicCookieData, BitRate, PacketSizeUpperBound,
// MaximumPacketSize, DataOffset, AudioDataByteCount, AudioDataPacketCount,
// ReadyToProducePackets; then packets. Both callbacks run inside
// parseBytes(), on its caller's thread; they may read properties, but not
// parse, seek or close (IllegalOperation). Every read of the input is bounded;
// damaged input gives InvalidFile, and a parser that failed keeps failing.
// Not thread-safe.
class AudioFileStream : private AudioStreamOutput {
public:
    using PropertyListener = std::function<void(AudioFileStream& stream, AudioFileStreamPropertyID property,
                                                std::uint32_t* ioFlags)>;
    using PacketsCallback = std::function<void(std::uint32_t numberBytes, std::uint32_t numberPackets,
                                               const void* inputData,
                                               const AudioStreamPacketDescription* packetDescriptions)>;

    static OSStatus open(PropertyListener listener, PacketsCallback packets, std::uint32_t fileTypeHint,
                         std::unique_ptr<AudioFileStream>& outStream);
    ~AudioFileStream() override;

    // `flags` may hold kAudioFileStreamParseFlag_Discontinuity: these bytes do
    // not follow the ones before (after a seek, they start at its offset).
    OSStatus parseBytes(std::span<const std::uint8_t> bytes, std::uint32_t flags = 0);
    // The byte offset of a packet from the start of the audio data (add
    // DataOffset for the file offset); `ioFlags` receives
    // kAudioFileStreamSeekFlag_OffsetIsEstimated for an estimate.
    OSStatus seek(std::int64_t packetOffset, std::int64_t& outDataByteOffset, std::uint32_t& ioFlags);
    OSStatus getPropertyInfo(AudioFileStreamPropertyID property, std::uint32_t* outDataSize, bool* outWritable) const;
    // Copies the value into `outData`, which holds `ioDataSize` bytes; room
    // for less than the value is BadPropertySize, an unknown value
    // ValueUnknown. `ioDataSize` receives the size copied.
    OSStatus getProperty(AudioFileStreamPropertyID property, std::uint32_t& ioDataSize, void* outData) const;
    template <typename T>
    OSStatus getProperty(AudioFileStreamPropertyID property, T& value) const {
        std::uint32_t size = sizeof(T);
        return getProperty(property, size, &value);
    }
    OSStatus close();

private:
    AudioFileStream(PropertyListener listener, PacketsCallback packets, std::uint32_t fileTypeHint);

    PropertyListener listener_;
    PacketsCallback packetsCallback_;
    std::uint32_t fileTypeHint_;
    std::unique_ptr<AudioStreamReader> reader_;
    AudioStreamFacts facts_;
    bool factsKnown_ = false;
    bool readyToProducePackets_ = false;
    std::vector<std::uint8_t> pending_;
    std::int64_t position_ = 0;      // file offset of the first pending byte
    std::uint64_t tagBytesLeft_ = 0;  // of a leading ID3 tag
    OSStatus failure_ = kNoErr;
    bool inCallback_ = false;
    bool closed_ = false;

    AudioStreamFacts& facts() override { return facts_; }
    void formatKnown() override;
    void packets(const std::uint8_t* data, std::uint32_t bytes, std::uint32_t count,
                 const AudioStreamPacketDescription* descriptions) override;
    void announce(AudioFileStreamPropertyID property);

    // Consumes from `bytes` (which start at `position_`), answering how many.
    ReadResult consume(std::span<const std::uint8_t> bytes);
    // Picks the reader from the first bytes; false while more are needed.
    bool chooseReader(std::span<const std::uint8_t> bytes, OSStatus& status);
    std::size_t skipLeadingTag(std::span<const std::uint8_t> bytes);
    // The value's bytes; none while unknown or for a property not served.
    std::optional<std::vector<std::uint8_t>> propertyBytes(AudioFileStreamPropertyID property) const;
    static bool isSupported(AudioFileStreamPropertyID property);
};

}  // namespace velora::platform::media
