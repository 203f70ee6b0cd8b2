/*
 * Feeds generated and hand-made audio files to the stream parser and checks what it reports. Parse
 * opens a stream, passes it the bytes in pieces and lets the two callbacks write into a
 * Transcript, which the tests then compare with the expected property order, formats, packets and
 * status. The parameterised suite runs the same checks over several containers, while the single
 * tests cover tags, raw AAC frames, damage, gaps, seeking and calls made at the wrong time.
 * Properties have to be announced before packets, and much of the checking rests on that order.
 */
#include "platform/media/AudioFileStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "support/system/AudioFixtures.h"
#include "support/system/TempDirectory.h"

namespace velora::platform::media {
namespace {

using testsupport::AudioFixtures;
using testsupport::TempDirectory;

// What a parser told its client, in order.
struct Transcript {
    std::vector<AudioFileStreamPropertyID> properties;
    AudioStreamBasicDescription dataFormat;
    std::vector<AudioFormatListItem> formatList;
    std::vector<std::uint8_t> cookie;
    // Starts at -1 because 0 would be a valid offset; a check for at least 0 thus proves that the
    // property was announced.
    std::int64_t dataOffset = -1;
    // Stays 0 when the format never announces a byte count, as with ADTS.
    std::uint64_t audioDataByteCount = 0;
    std::uint32_t upperBound = 0;
    std::uint64_t packets = 0;
    std::uint64_t packetBytes = 0;
    // Overwritten by each packet callback, so it tells how the last packets came.
    bool described = false;
    bool packetsBeforeReady = false;
    std::vector<std::vector<std::uint8_t>> firstPackets;
    OSStatus status = kNoErr;
};

// The callbacks capture this, so an instance has to stay where it was constructed for as long as
// its stream is used.
class Parse {
public:
    // With the default hint of 0 the parser has to find out the file type from the bytes.
    explicit Parse(std::uint32_t hint = 0) {
        AudioFileStream::open(
            [this](AudioFileStream& stream, AudioFileStreamPropertyID property, std::uint32_t*) {
                onProperty(stream, property);
            },
            [this](std::uint32_t bytes, std::uint32_t count, const void* data,
                   const AudioStreamPacketDescription* descriptions) { onPackets(bytes, count, data, descriptions); },
            hint, stream);
    }

    // Feeds the bytes in pieces of the given sizes, repeating the last.
    Transcript& feed(const std::vector<std::uint8_t>& bytes, std::vector<std::size_t> pieces = {4096}) {
        // Pieces {1, 3, 7, 2048} give 1, 3, 7, 2048, 2048 and so on, the final one cut to what is
        // left. The list must not be empty, and its last size must be above 0 or the loop would
        // not advance.
        std::size_t offset = 0;
        for (std::size_t i = 0; offset < bytes.size() && transcript.status == kNoErr; ++i) {
            const std::size_t piece = std::min(pieces[std::min(i, pieces.size() - 1)], bytes.size() - offset);
            // The first error ends the loop and stays in the transcript, so the status returned is
            // the one that stopped the parser.
            transcript.status = stream->parseBytes({bytes.data() + offset, piece});
            offset += piece;
        }
        return transcript;
    }

    std::unique_ptr<AudioFileStream> stream;
    Transcript transcript;

private:
    // Values are fetched inside the callback on purpose: this proves that a property can be read
    // at the moment it is announced. Those without a branch here are only noted in the order list.
    void onProperty(AudioFileStream& parser, AudioFileStreamPropertyID property) {
        transcript.properties.push_back(property);
        if (property == kAudioFileStreamProperty_DataFormat) {
            EXPECT_EQ(parser.getProperty(property, transcript.dataFormat), kNoErr);
        } else if (property == kAudioFileStreamProperty_FormatList) {
            std::uint32_t size = 0;
            // The size is asked for first because the list and the cookie vary in length. A failed
            // ASSERT leaves only this function, not the test that called feed.
            ASSERT_EQ(parser.getPropertyInfo(property, &size, nullptr), kNoErr);
            transcript.formatList.resize(size / sizeof(AudioFormatListItem));
            EXPECT_EQ(parser.getProperty(property, size, transcript.formatList.data()), kNoErr);
        } else if (property == kAudioFileStreamProperty_MagicCookieData) {
            std::uint32_t size = 0;
            ASSERT_EQ(parser.getPropertyInfo(property, &size, nullptr), kNoErr);
            transcript.cookie.resize(size);
            EXPECT_EQ(parser.getProperty(property, size, transcript.cookie.data()), kNoErr);
        } else if (property == kAudioFileStreamProperty_DataOffset) {
            EXPECT_EQ(parser.getProperty(property, transcript.dataOffset), kNoErr);
        } else if (property == kAudioFileStreamProperty_AudioDataByteCount) {
            EXPECT_EQ(parser.getProperty(property, transcript.audioDataByteCount), kNoErr);
        } else if (property == kAudioFileStreamProperty_PacketSizeUpperBound) {
            EXPECT_EQ(parser.getProperty(property, transcript.upperBound), kNoErr);
        }
    }

    void onPackets(std::uint32_t bytes, std::uint32_t count, const void* data,
                   const AudioStreamPacketDescription* descriptions) {
        // Ready must be the latest property when packets arrive. Packets with no property before
        // them set the flag, and so does a property announced after ready; once set, it is not
        // cleared.
        if (transcript.properties.empty() || transcript.properties.back() != kAudioFileStreamProperty_ReadyToProducePackets) {
            transcript.packetsBeforeReady = true;
        }
        transcript.described = descriptions != nullptr;
        transcript.packets += count;
        const auto* base = static_cast<const std::uint8_t*>(data);
        // Without descriptions the whole buffer is audio of constant packet size, so the bytes are
        // added up as they are.
        if (!descriptions) {
            transcript.packetBytes += bytes;
            return;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto& d = descriptions[i];
            // Offsets count from the start of this callback's buffer, not from the file, so each
            // packet has to end within the bytes handed over.
            EXPECT_LE(d.startOffset + d.dataByteSize, bytes);
            transcript.packetBytes += d.dataByteSize;
            // Three packets are enough to look at the first bytes of a frame. They are copied so
            // that they outlast the callback.
            if (transcript.firstPackets.size() < 3) {
                transcript.firstPackets.emplace_back(base + d.startOffset, base + d.startOffset + d.dataByteSize);
            }
        }
    }
};

// Short aliases let an expected order be written as one row, such as {F, D, L, C, U, O, R}.
constexpr AudioFileStreamPropertyID F = kAudioFileStreamProperty_FileFormat;
constexpr AudioFileStreamPropertyID D = kAudioFileStreamProperty_DataFormat;
constexpr AudioFileStreamPropertyID L = kAudioFileStreamProperty_FormatList;
constexpr AudioFileStreamPropertyID C = kAudioFileStreamProperty_MagicCookieData;
constexpr AudioFileStreamPropertyID B = kAudioFileStreamProperty_BitRate;
constexpr AudioFileStreamPropertyID U = kAudioFileStreamProperty_PacketSizeUpperBound;
constexpr AudioFileStreamPropertyID M = kAudioFileStreamProperty_MaximumPacketSize;
constexpr AudioFileStreamPropertyID O = kAudioFileStreamProperty_DataOffset;
constexpr AudioFileStreamPropertyID N = kAudioFileStreamProperty_AudioDataByteCount;
constexpr AudioFileStreamPropertyID P = kAudioFileStreamProperty_AudioDataPacketCount;
constexpr AudioFileStreamPropertyID R = kAudioFileStreamProperty_ReadyToProducePackets;

struct FormatCase {
    // Serves as the file name, whose extension ffmpeg goes by unless "-f" is given, and also as
    // the test's name.
    std::string name;
    std::vector<std::string> ffmpegArguments;
    // The hint is what the parser is told, while fileFormat below is what it must report by
    // itself.
    std::uint32_t hint;
    std::uint32_t fileFormat;
    std::uint32_t formatID;
    std::vector<AudioFileStreamPropertyID> properties;
    bool described;
};

class AudioFileStreamFormats : public ::testing::TestWithParam<FormatCase> {
protected:
    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
};

// Each format: properties in order, then packets that add up to the tone's
// 2 seconds, whatever the size of the pieces the bytes come in.
TEST_P(AudioFileStreamFormats, AnnouncesPropertiesInOrderThenPacketsOfTheWholeTone) {
    const FormatCase& format = GetParam();
    const auto bytes = AudioFixtures::contents(fixtures.ffmpegTone(format.name, 2.0, format.ffmpegArguments));

    // The small pieces split headers across calls, so the parser must keep unfinished data between
    // them; the second round passes the file in a single call. Both have to give the same result,
    // each with a new parser.
    for (const std::vector<std::size_t>& pieces : std::vector<std::vector<std::size_t>>{{1, 3, 7, 2048}, {bytes.size()}}) {
        Parse parse(format.hint);
        const Transcript& t = parse.feed(bytes, pieces);
        SCOPED_TRACE(format.name);
        ASSERT_EQ(t.status, kNoErr);
        EXPECT_EQ(t.properties, format.properties);
        EXPECT_FALSE(t.packetsBeforeReady);
        EXPECT_EQ(t.described, format.described);
        EXPECT_EQ(t.dataFormat.formatID, format.formatID);
        EXPECT_EQ(t.dataFormat.sampleRate, 44100);
        EXPECT_EQ(t.dataFormat.channelsPerFrame, 2u);
        std::uint32_t fileFormat = 0;
        // The transcript does not keep the file format, so it is asked for here, which also shows
        // that properties stay readable after parsing.
        EXPECT_EQ(parse.stream->getProperty(F, fileFormat), kNoErr);
        EXPECT_EQ(fileFormat, format.fileFormat);
        ASSERT_FALSE(t.formatList.empty());
        // The plain format ends the list; richer readings of the same data, if there are any,
        // stand before it.
        EXPECT_EQ(t.formatList.back().format, t.dataFormat);
        EXPECT_GE(t.dataOffset, 0);
        EXPECT_GT(t.upperBound, 0u);
        // Compressed packets hold a fixed number of frames: 2 seconds of MP3 are 88200 / 1152,
        // about 77 packets. PCM is counted by bytes instead: at 16 bits stereo a frame is 4 bytes,
        // so 352800 bytes make 88200 frames. The tolerance of 0.1 seconds leaves room for the
        // whole packets an encoder adds at the ends.
        const double frames = format.described ? double(t.packets) * t.dataFormat.framesPerPacket
                                               : double(t.packetBytes) / t.dataFormat.bytesPerFrame;
        EXPECT_NEAR(frames / 44100, 2.0, 0.1);
        // A count of 0 means that none was announced; where there is one, it must match the
        // packets delivered to the byte.
        if (t.audioDataByteCount != 0) {
            EXPECT_EQ(t.audioDataByteCount, t.packetBytes);
        }
    }
}

const std::vector<AudioFileStreamPropertyID> kMp3Properties{F, D, L, B, U, O, N, P, R};
// Differs from the MP3 order only by the maximum packet size, announced before the data offset.
const std::vector<AudioFileStreamPropertyID> kPcmProperties{F, D, L, B, U, M, O, N, P, R};

// ADTS is a bare run of frames with no header for the whole file, hence no byte or packet count in
// its list. The M4A case needs "+faststart", which moves the movie box ahead of the media data;
// without it the file cannot be streamed.
INSTANTIATE_TEST_SUITE_P(
    Formats, AudioFileStreamFormats,
    ::testing::Values(
        FormatCase{"cbr.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, kAudioFileMP3Type, kAudioFileMP3Type,
                   kAudioFormatMPEGLayer3, kMp3Properties, true},
        FormatCase{"vbr.mp3", {"-c:a", "libmp3lame", "-q:a", "4"}, kAudioFileMP3Type, kAudioFileMP3Type,
                   kAudioFormatMPEGLayer3, kMp3Properties, true},
        FormatCase{"tone.aac", {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}, kAudioFileAAC_ADTSType,
                   kAudioFileAAC_ADTSType, kAudioFormatMPEG4AAC, {F, D, L, C, U, O, R}, true},
        FormatCase{"tone.m4a", {"-c:a", "aac", "-b:a", "128k", "-movflags", "+faststart"}, kAudioFileM4AType,
                   kAudioFileM4AType, kAudioFormatMPEG4AAC, {F, D, L, C, B, U, M, O, N, P, R}, true},
        FormatCase{"s16.wav", {"-c:a", "pcm_s16le"}, kAudioFileWAVEType, kAudioFileWAVEType, kAudioFormatLinearPCM,
                   kPcmProperties, false},
        FormatCase{"float.wav", {"-c:a", "pcm_f32le"}, kAudioFileWAVEType, kAudioFileWAVEType, kAudioFormatLinearPCM,
                   kPcmProperties, false},
        FormatCase{"tone.aiff", {"-c:a", "pcm_s16be"}, kAudioFileAIFFType, kAudioFileAIFFType, kAudioFormatLinearPCM,
                   kPcmProperties, false},
        FormatCase{"tone.caf", {"-c:a", "pcm_s24le"}, kAudioFileCAFType, kAudioFileCAFType, kAudioFormatLinearPCM,
                   kPcmProperties, false}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "cbr.mp3" becomes
        // "cbr_mp3".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

class AudioFileStreamTest : public ::testing::Test {
protected:
    TempDirectory folder;
    AudioFixtures fixtures{folder.path()};
};

TEST_F(AudioFileStreamTest, Mp3SkipsTheId3TagAndTheInfoFrameAndCountsFromTheTag) {
    const auto bytes = AudioFixtures::contents(
        fixtures.ffmpegTone("tagged.mp3", 2.0, {"-c:a", "libmp3lame", "-b:a", "128k", "-metadata", "title=Tone"}));
    // The tag size worked out below is meaningless unless the file really begins with a tag.
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "ID3");
    Parse parse(kAudioFileMP3Type);
    const Transcript& t = parse.feed(bytes);
    ASSERT_EQ(t.status, kNoErr);
    // ID3v2 stores its size in four bytes of 7 bits each and leaves out its own 10-byte header.
    // Bytes 0, 0, 2, 1 would mean 2 x 128 + 1 = 257, so 267 in all.
    const std::size_t tagSize = 10 + ((bytes[6] << 21) | (bytes[7] << 14) | (bytes[8] << 7) | bytes[9]);
    EXPECT_GT(t.dataOffset, static_cast<std::int64_t>(tagSize));  // after the tag and the Info frame
    EXPECT_EQ(t.dataFormat.framesPerPacket, 1152u);
    // A Layer III frame has 144 x bit rate / sample rate bytes: 144 x 320000 / 44100 is 1044 when
    // cut to a whole number, plus one byte of padding.
    EXPECT_EQ(t.upperBound, 1045u);  // 320 kbit/s at 44.1 kHz, padded
    // Every packet is a whole frame with its header; the byte count is the frames after the Info frame.
    EXPECT_EQ(t.firstPackets.front()[0], 0xFF);
    EXPECT_EQ(t.audioDataByteCount, t.packetBytes);
    std::uint64_t packetCount = 0;
    EXPECT_EQ(parse.stream->getProperty(P, packetCount), kNoErr);
    EXPECT_EQ(packetCount, t.packets);
}

TEST_F(AudioFileStreamTest, AdtsPacketsAreRawFramesAndTheCookieIsTheirConfiguration) {
    const auto bytes = AudioFixtures::contents(fixtures.ffmpegTone("tone.aac", 1.0, {"-c:a", "aac", "-f", "adts"}));
    Parse parse(kAudioFileAAC_ADTSType);
    const Transcript& t = parse.feed(bytes);
    ASSERT_EQ(t.status, kNoErr);
    // In bits this is 00010 0100 0010 000: object type 2, frequency index 4, channel configuration
    // 2, then three zero bits.
    EXPECT_EQ(t.cookie, (std::vector<std::uint8_t>{0x12, 0x10}));  // AAC LC, 44100 Hz, stereo
    ASSERT_EQ(t.formatList.size(), 1u);                             // no HE-AAC entry for plain AAC
    EXPECT_NE(t.firstPackets.front()[0], 0xFF);                     // the ADTS header is gone
    // An ADTS header without CRC has 7 bytes. Adding them back for each packet must give the file
    // size, so nothing was lost or counted twice.
    EXPECT_EQ(t.packetBytes + 7 * t.packets, bytes.size());
}

// A bit writer for hand-made AAC frames.
class Bits {
public:
    // Writes the lowest count bits of value, highest first, and drops those above. A new zero byte
    // is added when the last one is full: 12 bits of 0xFFF give FF F0, and putting 0 in three bits
    // and 1 in one then makes it FF F1.
    void put(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            bytes_.back() |= ((value >> i) & 1) << (7 - used_ % 8);
            ++used_;
        }
    }
    // An unfinished last byte is already filled up with zero bits, which aligns the block to whole
    // bytes.
    std::vector<std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int used_ = 0;
};

// Silent ADTS frames at 22050 Hz whose fill element carries spectral band
// replication data, as HE-AAC streams signal it only inside their frames.
std::vector<std::uint8_t> heAacStream(int channels, int frames) {
    // The AAC block is built once and repeated behind a header in every frame. Mono takes 55 bits,
    // padded to 7 bytes, and stereo 78 bits, padded to 10, so whole frames are 14 and 17 bytes
    // long.
    Bits raw;
    const auto silentChannel = [&raw] {
        raw.put(100, 8);  // global gain
        // With no bands in use, no section or scale factor data follows, which is why the next
        // bits can be the three flags.
        raw.put(0, 1 + 2 + 1 + 6 + 1);  // ics_info: long window, no bands, no prediction
        raw.put(0, 3);                  // no pulse, TNS or gain control data
    };
    if (channels == 1) {
        raw.put(0, 3 + 4);  // single channel element, tag 0
        silentChannel();
    } else {
        raw.put(1, 3);  // channel pair element
        raw.put(0, 4 + 1);  // tag 0, no common window
        silentChannel();
        silentChannel();
    }
    raw.put(6, 3);   // fill element
    // The two bytes are the 4 bits of type and the 12 bits after it; the count has to match, or
    // the end element would be read from the wrong place.
    raw.put(2, 4);   // two bytes of extension payload
    raw.put(13, 4);  // extension type: SBR data
    raw.put(0, 12);  // no header: nothing more to read
    raw.put(7, 3);   // end
    const auto block = raw.bytes();
    // The length field counts the header too. Its fields below add up to 56 bits, the 7 bytes
    // added here.
    const std::uint32_t length = 7 + static_cast<std::uint32_t>(block.size());
    std::vector<std::uint8_t> stream;
    for (int i = 0; i < frames; ++i) {
        Bits header;
        header.put(0xFFF, 12);
        header.put(0, 1 + 2);  // MPEG-4, layer 0
        header.put(1, 1);      // no CRC
        header.put(1, 2);      // AAC LC
        // This is the rate of the core alone; replication doubles it to 44100 Hz on output.
        header.put(7, 4);      // 22050 Hz
        header.put(0, 1);
        header.put(static_cast<std::uint32_t>(channels), 3);
        header.put(0, 4);
        header.put(length, 13);
        // All ones in the buffer fullness field mark a variable bit rate.
        header.put(0x7FF, 11);
        // The field holds the number of blocks less one, so 0 stands for a single block.
        header.put(0, 2);
        const auto head = header.bytes();
        stream.insert(stream.end(), head.begin(), head.end());
        stream.insert(stream.end(), block.begin(), block.end());
    }
    return stream;
}

TEST_F(AudioFileStreamTest, HeAacStreamsListTheirHighEfficiencyFormatsFirst) {
    {
        Parse parse(kAudioFileAAC_ADTSType);
        const Transcript& t = parse.feed(heAacStream(2, 20));
        ASSERT_EQ(t.status, kNoErr);
        // The data format keeps describing the plain core, so a client without HE-AAC can still
        // play it. The first list entry has twice the rate and twice the frames per packet, which
        // leaves the duration unchanged: 1024 / 22050 = 2048 / 44100 seconds.
        EXPECT_EQ(t.dataFormat.sampleRate, 22050);
        ASSERT_EQ(t.formatList.size(), 2u);
        EXPECT_EQ(t.formatList[0].format.formatID, kAudioFormatMPEG4AAC_HE);
        EXPECT_EQ(t.formatList[0].format.sampleRate, 44100);
        EXPECT_EQ(t.formatList[0].format.framesPerPacket, 2048u);
        EXPECT_EQ(t.formatList[1].format, t.dataFormat);
        EXPECT_EQ(t.packets, 20u);
    }
    {
        // A mono stream with replication may carry parametric stereo too.
        Parse parse(kAudioFileAAC_ADTSType);
        const Transcript& t = parse.feed(heAacStream(1, 20));
        ASSERT_EQ(t.status, kNoErr);
        ASSERT_EQ(t.formatList.size(), 3u);
        EXPECT_EQ(t.formatList[0].format.formatID, kAudioFormatMPEG4AAC_HE_V2);
        // Two channels although the core has one, since parametric stereo rebuilds the pair from a
        // mono signal.
        EXPECT_EQ(t.formatList[0].format.channelsPerFrame, 2u);
        EXPECT_EQ(t.formatList[1].format.formatID, kAudioFormatMPEG4AAC_HE);
    }
}

TEST_F(AudioFileStreamTest, M4aWithItsMediaDataFirstCannotBeStreamed) {
    // Without "+faststart" ffmpeg writes the movie box last, so the media data arrives before the
    // tables needed to cut it into packets.
    const auto bytes = AudioFixtures::contents(fixtures.ffmpegTone("late.m4a", 1.0, {"-c:a", "aac"}));
    Parse parse(kAudioFileM4AType);
    EXPECT_EQ(parse.feed(bytes).status, kAudioFileStreamError_NotOptimized);
    EXPECT_EQ(parse.stream->parseBytes(bytes), kAudioFileStreamError_NotOptimized);  // a failed parser stays failed
}

TEST_F(AudioFileStreamTest, DamagedFilesGiveTheParsersError) {
    const auto wav = AudioFixtures::contents(fixtures.ffmpegTone("tone.wav", 0.5, {"-c:a", "pcm_s16le"}));
    const auto m4a = AudioFixtures::contents(
        fixtures.ffmpegTone("tone.m4a", 0.5, {"-c:a", "aac", "-movflags", "+faststart"}));
    struct Damage {
        std::string what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t hint;
        OSStatus expected;
    };
    auto bigFormatChunk = wav;
    // The size is little-endian and its top byte keeps its 0, which makes 0x00FFFFFF = 16777215.
    bigFormatChunk[16] = 0xFF, bigFormatChunk[17] = 0xFF, bigFormatChunk[18] = 0xFF;  // "fmt " size ~16 MiB
    auto zeroChannels = wav;
    // Low byte of the 16-bit channel count; the high byte is 0 already for a stereo tone.
    zeroChannels[22] = 0;
    auto adpcm = wav;
    adpcm[20] = 2;  // Microsoft ADPCM
    auto truncatedMovie = m4a;
    // The "moov" box claims more than the whole file holds once read: damage its first child.
    const auto moov = std::search(truncatedMovie.begin(), truncatedMovie.end(), std::begin("moov"), std::end("moov") - 1);
    ASSERT_NE(moov, truncatedMovie.end());
    // A box starts with a 4-byte size followed by its 4-byte type. The iterator stands on the
    // type, so the next four bytes are the size of the first child, and the movie box's own size
    // is left as it was.
    std::fill(moov + 4, moov + 8, 0xFF);  // first child box size 0xFFFFFFFF
    // The last row carries a WAV hint over plain text: a hint does not make the parser accept
    // bytes that contradict it.
    const std::vector<Damage> damages{
        {"format chunk past every limit", bigFormatChunk, kAudioFileWAVEType, kAudioFileStreamError_InvalidFile},
        {"no channels", zeroChannels, kAudioFileWAVEType, kAudioFileStreamError_InvalidFile},
        {"a codec inside WAV", adpcm, kAudioFileWAVEType, kAudioFileStreamError_UnsupportedDataFormat},
        {"a movie box that overruns", truncatedMovie, kAudioFileM4AType, kAudioFileStreamError_InvalidFile},
        {"text", std::vector<std::uint8_t>(100, 'x'), kAudioFileWAVEType, kAudioFileStreamError_UnsupportedFileType},
    };
    for (const auto& damage : damages) {
        Parse parse(damage.hint);
        EXPECT_EQ(parse.feed(damage.bytes).status, damage.expected) << damage.what;
        // The damage must be noticed before any audio is handed out, not after some packets.
        EXPECT_EQ(parse.transcript.packets, 0u) << damage.what;
    }
}

TEST_F(AudioFileStreamTest, MpegStreamsResynchroniseAfterJunkAndGaps) {
    const auto bytes = AudioFixtures::contents(fixtures.ffmpegTone("radio.mp3", 2.0, {"-c:a", "libmp3lame", "-b:a", "128k"}));
    Parse whole(kAudioFileMP3Type);
    // The undamaged file gives the number that the broken stream is measured against.
    const std::uint64_t allPackets = whole.feed(bytes).packets;

    // A radio stream joined in the middle of a frame, with a gap later on.
    Parse parse(kAudioFileMP3Type);
    // The extra 17 bytes make it unlikely that the quarter point falls on the start of a frame, so
    // the parser has to search for the next header.
    const std::size_t start = bytes.size() / 4 + 17;
    std::vector<std::uint8_t> first(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    ASSERT_EQ(parse.stream->parseBytes(first), kNoErr);
    const std::uint64_t beforeGap = parse.transcript.packets;
    EXPECT_GT(beforeGap, 0u);
    // A frame at 128 kbit/s is about 418 bytes, so leaving out 100 harms only the frame or two it
    // touches.
    std::vector<std::uint8_t> second(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2 + 100), bytes.end());
    // The flag says that these bytes do not continue the previous ones; the frame cut off before
    // the gap must not be completed with them.
    ASSERT_EQ(parse.stream->parseBytes(second, kAudioFileStreamParseFlag_Discontinuity), kNoErr);
    EXPECT_GT(parse.transcript.packets, beforeGap);
    // Three quarters of the file, less the frames cut at the start and the gap.
    EXPECT_NEAR(double(parse.transcript.packets), allPackets * 0.75, 3.0);
    // Finding the frames again after the gap must not announce the stream as ready a second time.
    EXPECT_EQ(std::count(parse.transcript.properties.begin(), parse.transcript.properties.end(), R), 1);
}

TEST_F(AudioFileStreamTest, SeekGivesExactOffsetsForPcmAndM4aAndEstimatesForMpeg) {
    struct SeekCase {
        std::string name;
        std::vector<std::string> arguments;
        bool estimated;
    };
    for (const SeekCase& c : std::vector<SeekCase>{
             {"seek.wav", {"-c:a", "pcm_s16le"}, false},
             {"seek.m4a", {"-c:a", "aac", "-movflags", "+faststart"}, false},
             {"seek.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, true},
             {"seek.aac", {"-c:a", "aac", "-f", "adts"}, true}}) {
        SCOPED_TRACE(c.name);
        const auto bytes = AudioFixtures::contents(fixtures.ffmpegTone(c.name, 4.0, c.arguments));
        Parse parse(0);
        // A quarter of the file is enough for the properties and some packets, while the target of
        // the seek is still unread.
        parse.feed(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 4)));
        const std::uint64_t packetsBefore = parse.transcript.packets;
        // Keeps the divisions below from dividing by 0 if no format was announced.
        const std::uint32_t framesPerPacket = std::max(1u, parse.transcript.dataFormat.framesPerPacket);
        // Packet number at 2 seconds: 88200 for PCM, 86 for AAC with 1024 frames a packet, and 76
        // for MP3 with 1152.
        const std::int64_t middle = static_cast<std::int64_t>(2.0 * 44100 / framesPerPacket);

        std::int64_t byteOffset = -1;
        std::uint32_t flags = 0;
        ASSERT_EQ(parse.stream->seek(middle, byteOffset, flags), kNoErr);
        EXPECT_EQ((flags & kAudioFileStreamSeekFlag_OffsetIsEstimated) != 0, c.estimated);
        // Seek answers relative to the start of the audio data, so the data offset must be added
        // to get a position in the file.
        const std::int64_t fileOffset = parse.transcript.dataOffset + byteOffset;
        const double share = double(fileOffset) / bytes.size();
        // The tone runs at a roughly even rate, so half its time lies near half its bytes; headers
        // and estimates use up the tolerance.
        EXPECT_NEAR(share, 0.5, 0.05);

        // The rest of the file from there: the second half of the packets.
        ASSERT_EQ(parse.stream->parseBytes({bytes.data() + fileOffset, bytes.size() - static_cast<std::size_t>(fileOffset)},
                                           kAudioFileStreamParseFlag_Discontinuity),
                  kNoErr);
        // Packets from the first quarter are subtracted, which leaves only those delivered after
        // the jump.
        const double secondsAfterSeek = double(parse.transcript.packets - packetsBefore) * framesPerPacket / 44100;
        EXPECT_NEAR(secondsAfterSeek, 2.0, 0.1);
    }
}

TEST_F(AudioFileStreamTest, PropertiesAreUnknownUntilAnnouncedAndCallbacksCannotReenter) {
    const auto bytes = AudioFixtures::contents(fixtures.ffmpegTone("tone.wav", 0.2, {"-c:a", "pcm_s16le"}));
    AudioStreamBasicDescription format;
    OSStatus reentry = kNoErr;
    std::unique_ptr<AudioFileStream> stream;
    ASSERT_EQ(AudioFileStream::open(
                  [&](AudioFileStream& parser, AudioFileStreamPropertyID, std::uint32_t*) {
                      // Runs while the outer parseBytes is still at work. Each property overwrites
                      // the result, and the last one is checked below.
                      reentry = parser.parseBytes(bytes);
                  },
                  [](std::uint32_t, std::uint32_t, const void*, const AudioStreamPacketDescription*) {},
                  kAudioFileWAVEType, stream),
              kNoErr);
    // The stream is open but has seen no bytes: a supported property that is not known yet has its
    // own error, unlike an unsupported one further down.
    EXPECT_EQ(stream->getProperty(D, format), kAudioFileStreamError_ValueUnknown);
    // Starts at 7 so that the 0 read below proves the value was written. Readiness can be asked
    // for at any time, even before it is announced.
    std::uint32_t ready = 7;
    EXPECT_EQ(stream->getProperty(R, ready), kNoErr);
    EXPECT_EQ(ready, 0u);
    std::int64_t offset = 0;
    std::uint32_t flags = 0;
    // A packet cannot be turned into an offset before the format is known.
    EXPECT_EQ(stream->seek(10, offset, flags), kAudioFileStreamError_ValueUnknown);

    // The refused inner calls must not disturb the outer one, which still finishes without an
    // error.
    ASSERT_EQ(stream->parseBytes(bytes), kNoErr);
    EXPECT_EQ(reentry, kAudioFileStreamError_IllegalOperation);
    EXPECT_EQ(stream->getProperty(D, format), kNoErr);
    std::uint16_t tooSmall = 0;
    // The size follows from the type of the variable, and two bytes cannot hold a whole format
    // description.
    EXPECT_EQ(stream->getProperty(D, tooSmall), kAudioFileStreamError_BadPropertySize);
    std::uint32_t unsupported = 0;
    EXPECT_EQ(stream->getProperty(fourCharCode("abcd"), unsupported), kAudioFileStreamError_UnsupportedProperty);
    EXPECT_EQ(stream->close(), kNoErr);
    // Closing leaves the object in place, but it takes no more data.
    EXPECT_EQ(stream->parseBytes(bytes), kAudioFileStreamError_IllegalOperation);
}

}  // namespace
}  // namespace velora::platform::media
