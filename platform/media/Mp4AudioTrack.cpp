/*
 * Reads the description of the first sound track out of an MP4 moov box. parse() finds the track,
 * then readTrack() takes its time scale, codec configuration, sample duration and sample positions
 * from the nested boxes. Boxes and descriptors are passed along as spans into the caller's bytes,
 * and what has to last is copied into the Mp4AudioTrack. Sizes and counts from the file are
 * checked against the bytes present before they are used to slice or allocate.
 */
#include "platform/media/Mp4AudioTrack.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/media/AudioFileStreamConstants.h"
#include "platform/media/ByteCursor.h"

namespace velora::platform::media {

namespace {

// Caps each sample table at 16777216 entries, which bounds the memory a file can ask for.
constexpr std::uint32_t kMaximumEntries = 1u << 24;
constexpr std::uint8_t kESDescriptorTag = 3;
constexpr std::uint8_t kDecoderConfigTag = 4;
constexpr std::uint8_t kDecoderSpecificInfoTag = 5;
constexpr std::uint8_t kMpeg4AudioObjectType = 0x40;

using BoxVisitor = std::function<bool(std::uint32_t type, std::span<const std::uint8_t> body)>;

// Calls `visit` for each box in `bytes`; false when a box overruns or the
// visitor refuses.
bool forEachBox(std::span<const std::uint8_t> bytes, const BoxVisitor& visit) {
    ByteCursor cursor(bytes);
    // Fewer than 8 bytes cannot hold a box header; such a remainder is ignored and does not count
    // as an error.
    while (cursor.remaining() >= 8) {
        const std::size_t start = cursor.position();
        std::uint64_t size = cursor.be32();
        const std::uint32_t type = cursor.code();
        // A size of 1 announces a 64-bit size after the type, and 0 means the box runs to the end
        // of the enclosing bytes.
        if (size == 1) size = cursor.be64();
        if (size == 0) size = bytes.size() - start;
        const std::size_t headerSize = cursor.position() - start;
        // The size includes the header: 24 with an 8-byte header leaves a body of 16. A size below
        // the header's would make the subtraction in the next step wrap around.
        if (!cursor.ok() || size < headerSize || size > bytes.size() - start) return false;
        if (!visit(type, cursor.take(static_cast<std::size_t>(size - headerSize)))) return false;
    }
    return true;
}

std::optional<std::span<const std::uint8_t>> findBox(std::span<const std::uint8_t> bytes, std::uint32_t wanted) {
    std::optional<std::span<const std::uint8_t>> found;
    // The first match wins, and the walk's own result is ignored, so a box found ahead of a
    // damaged one still counts.
    forEachBox(bytes, [&](std::uint32_t type, std::span<const std::uint8_t> body) {
        if (type == wanted && !found) found = body;
        return true;
    });
    return found;
}

// A descriptor's tag and its body (MPEG-4 systems' expandable length).
bool readDescriptor(ByteCursor& cursor, std::uint8_t& tag, std::span<const std::uint8_t>& body) {
    tag = cursor.u8();
    std::uint32_t length = 0;
    // Each byte carries 7 bits of the length and its top bit says that another follows, up to four
    // bytes: 0x81 0x10 is 1 * 128 + 16 = 144.
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t byte = cursor.u8();
        length = (length << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) break;
    }
    body = cursor.take(length);
    return cursor.ok();
}

OSStatus readEsds(std::span<const std::uint8_t> esds, Mp4AudioTrack& track) {
    ByteCursor cursor(esds);
    cursor.be32();  // version and flags
    std::uint8_t tag = 0;
    std::span<const std::uint8_t> es;
    if (!readDescriptor(cursor, tag, es) || tag != kESDescriptorTag) return kAudioFileStreamError_InvalidFile;
    ByteCursor esCursor(es);
    esCursor.be16();  // stream id
    const std::uint8_t flags = esCursor.u8();
    // Three flag bits announce optional fields: a two-byte stream id, a URL with its length in
    // front, and a two-byte clock reference id. They must be stepped over in this order to reach
    // the decoder configuration.
    if (flags & 0x80) esCursor.be16();
    if (flags & 0x40) esCursor.skip(esCursor.u8());
    if (flags & 0x20) esCursor.be16();
    std::span<const std::uint8_t> config;
    if (!readDescriptor(esCursor, tag, config) || tag != kDecoderConfigTag) return kAudioFileStreamError_InvalidFile;
    ByteCursor configCursor(config);
    const std::uint8_t objectType = configCursor.u8();
    configCursor.u8();    // stream type
    configCursor.be24();  // buffer size
    configCursor.be32();  // maximum bit rate
    track.averageBitRate = configCursor.be32();
    // Tested before the object type, so a truncated descriptor is reported as an invalid file and
    // not as an unsupported format.
    if (!configCursor.ok()) return kAudioFileStreamError_InvalidFile;
    if (objectType != kMpeg4AudioObjectType) return kAudioFileStreamError_UnsupportedDataFormat;
    std::span<const std::uint8_t> specific;
    if (!readDescriptor(configCursor, tag, specific) || tag != kDecoderSpecificInfoTag || specific.empty()) {
        return kAudioFileStreamError_InvalidFile;
    }
    // Copied, because the span points into the caller's moov bytes.
    track.audioSpecificConfig.assign(specific.begin(), specific.end());
    return kNoErr;
}

OSStatus readSampleDescription(std::span<const std::uint8_t> stsd, Mp4AudioTrack& track) {
    ByteCursor cursor(stsd);
    cursor.be32();  // version and flags
    // The first entry alone is read; further sample descriptions are ignored.
    if (cursor.be32() == 0) return kAudioFileStreamError_InvalidFile;
    const std::size_t entryStart = cursor.position();
    const std::uint32_t entrySize = cursor.be32();
    const std::uint32_t format = cursor.code();
    // 36 bytes are the 8 of the entry's header plus the 28 fixed ones of a sound entry that are
    // read or skipped below.
    if (!cursor.ok() || entrySize < 36 || entrySize > stsd.size() - entryStart) return kAudioFileStreamError_InvalidFile;
    if (format != fourCharCode("mp4a")) return kAudioFileStreamError_UnsupportedDataFormat;
    cursor.skip(6 + 2);  // reserved, data reference index
    const std::uint16_t version = cursor.be16();
    cursor.skip(2 + 4);  // revision, vendor
    track.channels = cursor.be16();
    cursor.skip(2 + 2 + 2 + 4);  // sample size, compression id, packet size, sample rate
    // Versions 1 and 2 of the QuickTime sound entry put extra fields before the child boxes.
    if (version == 1) cursor.skip(16);
    if (version == 2) cursor.skip(36);
    const std::size_t childrenStart = cursor.position();
    // The extra fields may pass the entry's end: an entry of 40 bytes with version 1 would start
    // its children at 52. The length computed for the subspan would then wrap.
    if (!cursor.ok() || childrenStart > entryStart + entrySize) return kAudioFileStreamError_InvalidFile;
    const auto esds = findBox(stsd.subspan(childrenStart, entryStart + entrySize - childrenStart), fourCharCode("esds"));
    if (!esds) return kAudioFileStreamError_InvalidFile;
    return readEsds(*esds, track);
}

// Sample sizes (stsz), chunk runs (stsc) and chunk offsets (stco or co64)
// into the file positions of the samples.
OSStatus readSampleTable(std::span<const std::uint8_t> stbl, Mp4AudioTrack& track) {
    const auto stsz = findBox(stbl, fourCharCode("stsz"));
    const auto stsc = findBox(stbl, fourCharCode("stsc"));
    auto offsets = findBox(stbl, fourCharCode("stco"));
    // The 32-bit table is preferred; the 64-bit one is looked for when that is absent.
    const bool wideOffsets = !offsets;
    if (wideOffsets) offsets = findBox(stbl, fourCharCode("co64"));
    if (!stsz || !stsc || !offsets) return kAudioFileStreamError_InvalidFile;

    ByteCursor sizes(*stsz);
    sizes.be32();
    const std::uint32_t constantSize = sizes.be32();
    const std::uint32_t sampleCount = sizes.be32();
    ByteCursor runs(*stsc);
    runs.be32();
    const std::uint32_t runCount = runs.be32();
    ByteCursor chunks(*offsets);
    chunks.be32();
    const std::uint32_t chunkCount = chunks.be32();
    // Each count must fit the bytes that follow it: 4 per sample size, 12 per chunk run and 8 or 4
    // per chunk offset. A constant sample size needs no size table. Passing this test is what
    // permits the allocations and unchecked reads below.
    if (!sizes.ok() || !runs.ok() || !chunks.ok() || sampleCount > kMaximumEntries || runCount > kMaximumEntries ||
        chunkCount > kMaximumEntries || (constantSize == 0 && sizes.remaining() / 4 < sampleCount) ||
        runs.remaining() / 12 < runCount || chunks.remaining() / (wideOffsets ? 8 : 4) < chunkCount) {
        return kAudioFileStreamError_InvalidFile;
    }

    struct Run {
        std::uint32_t firstChunk;
        std::uint32_t samplesPerChunk;
    };
    std::vector<Run> chunkRuns(runCount);
    for (auto& run : chunkRuns) {
        run.firstChunk = runs.be32();
        run.samplesPerChunk = runs.be32();
        runs.be32();  // sample description index
    }
    track.samples.clear();
    track.samples.reserve(sampleCount);
    std::size_t run = 0;
    // Chunks are numbered from 1, and a run holds until the next run's first chunk. Runs (1, 3
    // samples) and (5, 2 samples) give chunks 1 to 4 three samples each and the chunks from 5 on
    // two.
    for (std::uint32_t chunk = 1; chunk <= chunkCount && track.samples.size() < sampleCount; ++chunk) {
        while (run + 1 < chunkRuns.size() && chunkRuns[run + 1].firstChunk <= chunk) ++run;
        // Reached when there are no runs or the first one begins after chunk 1, which leaves this
        // chunk's sample count undefined.
        if (chunkRuns.empty() || chunkRuns[run].firstChunk > chunk) return kAudioFileStreamError_InvalidFile;
        std::int64_t offset = static_cast<std::int64_t>(wideOffsets ? chunks.be64() : chunks.be32());
        for (std::uint32_t i = 0; i < chunkRuns[run].samplesPerChunk && track.samples.size() < sampleCount; ++i) {
            // Samples lie back to back in a chunk: sizes 200 and 300 in a chunk at 1000 give
            // positions 1000 and 1200.
            const std::uint32_t size = constantSize != 0 ? constantSize : sizes.be32();
            track.samples.push_back({offset, size});
            offset += size;
        }
    }
    // Chunks that hold fewer samples than stsz promised make the table invalid.
    if (track.samples.size() != sampleCount || offsets->empty()) return kAudioFileStreamError_InvalidFile;
    // Chunk offsets need not ascend, so the samples are put in file order; being stable, the sort
    // keeps samples at equal offsets in table order.
    std::stable_sort(track.samples.begin(), track.samples.end(),
                     [](const Mp4AudioTrack::Sample& a, const Mp4AudioTrack::Sample& b) { return a.offset < b.offset; });
    return kNoErr;
}

OSStatus readMediaHeader(std::span<const std::uint8_t> mdhd, Mp4AudioTrack& track) {
    ByteCursor cursor(mdhd);
    const std::uint8_t version = cursor.u8();
    // Version 1 stores the two times in 8 bytes each instead of 4, which moves the time scale from
    // offset 12 to 20.
    cursor.skip(3 + (version == 1 ? 16 : 8));  // flags, creation and modification times
    track.timescale = cursor.be32();
    return cursor.ok() && track.timescale > 0 ? kNoErr : kAudioFileStreamError_InvalidFile;
}

OSStatus readTimeToSample(std::span<const std::uint8_t> stts, Mp4AudioTrack& track) {
    ByteCursor cursor(stts);
    cursor.be32();
    if (cursor.be32() == 0) return kAudioFileStreamError_InvalidFile;
    cursor.be32();  // count of the first entry
    // The first entry's duration stands for the whole track: an entry of 500 samples at 1024 gives
    // 1024, and later entries are not read.
    track.sampleDuration = cursor.be32();
    return cursor.ok() && track.sampleDuration > 0 ? kNoErr : kAudioFileStreamError_InvalidFile;
}

bool isSoundTrack(std::span<const std::uint8_t> mdia) {
    const auto hdlr = findBox(mdia, fourCharCode("hdlr"));
    if (!hdlr) return false;
    ByteCursor cursor(*hdlr);
    cursor.skip(4 + 4);  // version and flags, pre-defined
    // The handler type tells sound tracks from video and others.
    return cursor.code() == fourCharCode("soun") && cursor.ok();
}

OSStatus readTrack(std::span<const std::uint8_t> mdia, Mp4AudioTrack& track) {
    const auto mdhd = findBox(mdia, fourCharCode("mdhd"));
    const auto minf = findBox(mdia, fourCharCode("minf"));
    const auto stbl = minf ? findBox(*minf, fourCharCode("stbl")) : std::nullopt;
    const auto stsd = stbl ? findBox(*stbl, fourCharCode("stsd")) : std::nullopt;
    const auto stts = stbl ? findBox(*stbl, fourCharCode("stts")) : std::nullopt;
    if (!mdhd || !stsd || !stts) return kAudioFileStreamError_InvalidFile;
    // The list runs all four readers, left to right, before the loop looks at a status. The first
    // failure in that order is returned, and the track may then be partly filled.
    for (const OSStatus status : {readMediaHeader(*mdhd, track), readSampleDescription(*stsd, track),
                                  readTimeToSample(*stts, track), readSampleTable(*stbl, track)}) {
        if (status != kNoErr) return status;
    }
    return kNoErr;
}

}  // namespace

OSStatus Mp4AudioTrack::parse(std::span<const std::uint8_t> moov, Mp4AudioTrack& track) {
    OSStatus status = kAudioFileStreamError_InvalidFile;  // until a sound track is read
    forEachBox(moov, [&](std::uint32_t type, std::span<const std::uint8_t> body) {
        if (type != fourCharCode("trak")) return true;
        const auto mdia = findBox(body, fourCharCode("mdia"));
        if (!mdia || !isSoundTrack(*mdia)) return true;
        status = readTrack(*mdia, track);
        // Returning false ends the walk even if reading failed, so the status is that of this
        // track and later sound tracks are not tried.
        return false;  // the first sound track is the one played
    });
    return status;
}

}  // namespace velora::platform::media
