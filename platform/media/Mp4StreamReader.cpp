/*
 * Walks the boxes of an MPEG-4 file as its bytes arrive in pieces. A box header picks the state
 * that handles the body, and each step tells how many bytes it used; a step that lacks bytes uses
 * none and is tried again with more. The movie box fills track_, and from the first media box on
 * its sample offsets, not box lengths, decide which bytes become packets. The format is announced
 * with the first complete sample, ahead of the first packets. A seek is accepted only after that
 * and just moves nextSample_.
 */
#include "platform/media/Mp4StreamReader.h"

#include <algorithm>
#include <cmath>

#include "platform/media/AacProfileProbe.h"
#include "platform/media/AudioFileStreamConstants.h"
#include "platform/media/SteppedReading.h"
#include "platform/media/AudioSpecificConfig.h"
#include "platform/media/ByteCursor.h"

namespace velora::platform::media {

namespace {

constexpr std::uint32_t kDefaultFramesPerPacket = 1024;

}  // namespace

ReadResult Mp4StreamReader::read(std::span<const std::uint8_t> bytes, std::int64_t position,
                                 AudioStreamOutput& output) {
    return readStepwise(
        bytes, position,
        [&](std::span<const std::uint8_t> rest, std::int64_t restPosition) { return step(rest, restPosition, output); },
        [this] { return state_; });
}

ReadResult Mp4StreamReader::step(std::span<const std::uint8_t> bytes, std::int64_t position,
                                 AudioStreamOutput& output) {
    switch (state_) {
    case State::BoxHeader:
        return readBoxHeader(bytes);
    case State::FileType: {
        // Waits for the whole body. readBoxHeader has already held its length between 4 and
        // kLargestFileTypeBox, so the wait is bounded and the four brand bytes are there to read.
        if (bytes.size() < boxLeft_) return {};
        ByteCursor cursor(bytes);
        majorBrand_ = cursor.code();
        state_ = State::BoxHeader;
        return {kNoErr, static_cast<std::size_t>(boxLeft_)};
    }
    case State::Movie: {
        if (bytes.size() < boxLeft_) return {};
        state_ = State::BoxHeader;
        // The box counts as used even when readMovie fails; the status carries the error.
        return {readMovie(bytes.first(static_cast<std::size_t>(boxLeft_))), static_cast<std::size_t>(boxLeft_)};
    }
    case State::Skip: {
        // A skipped box need not fit in one piece: with 1000 bytes left and 300 at hand, 300 are
        // dropped, 700 remain and the state stays Skip.
        const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(boxLeft_, bytes.size()));
        boxLeft_ -= taken;
        if (boxLeft_ == 0) state_ = State::BoxHeader;
        return {kNoErr, taken};
    }
    case State::Samples:
        return takeSamples(bytes, position, output);
    case State::Trailer:
        // Swallows whatever follows the last sample, or a box that runs to the end of the file.
        // Only a seek leads out of this state.
        return {kNoErr, bytes.size()};
    }
    return {};
}

ReadResult Mp4StreamReader::readBoxHeader(std::span<const std::uint8_t> bytes) {
    // Nothing is used until the header is complete, so a retry starts again at the size field.
    if (bytes.size() < 8) return {};
    ByteCursor cursor(bytes);
    std::uint64_t size = cursor.be32();
    const std::uint32_t type = cursor.code();
    // Size 1 means that the real size follows the type as 64 bits, which makes the header 16 bytes
    // long instead of 8.
    if (size == 1) {
        if (bytes.size() < 16) return {};
        size = cursor.be64();
    }
    const std::size_t headerSize = cursor.position();
    // Size 0 stands for a box that reaches to the end of the file. Any other size counts the
    // header too, so a size of 5 with an 8-byte header is refused; the subtraction below would
    // wrap around.
    const bool toTheEnd = size == 0;
    if (!toTheEnd && size < headerSize) return {kAudioFileStreamError_InvalidFile, 0};
    boxLeft_ = toTheEnd ? UINT64_MAX : size - headerSize;

    // takeSamples does not look at boxLeft_, so a second media box needs no handling of its own:
    // its header is just part of the gap before the next sample.
    if (type == fourCharCode("mdat")) {
        if (!movieRead_) return {kAudioFileStreamError_NotOptimized, 0};
        state_ = State::Samples;  // samples are found by their file offsets from here on
    } else if (type == fourCharCode("moov")) {
        // The body is collected whole before parsing, so it needs a known end and a limit.
        if (toTheEnd || boxLeft_ > kLargestMovieBox) return {kAudioFileStreamError_InvalidFile, 0};
        state_ = State::Movie;
    } else if (type == fourCharCode("ftyp")) {
        if (toTheEnd || boxLeft_ > kLargestFileTypeBox || boxLeft_ < 4) return {kAudioFileStreamError_InvalidFile, 0};
        state_ = State::FileType;
    } else {
        state_ = toTheEnd ? State::Trailer : State::Skip;
    }
    return {kNoErr, headerSize};
}

OSStatus Mp4StreamReader::readMovie(std::span<const std::uint8_t> moov) {
    if (movieRead_) return kNoErr;  // a second movie box adds nothing
    const OSStatus status = Mp4AudioTrack::parse(moov, track_);
    if (status != kNoErr) return status;
    // Later code relies on these checks: announceFormat takes the first and last sample without
    // asking, and the size limit bounds how long takeSamples waits for one sample.
    if (track_.samples.empty()) return kAudioFileStreamError_InvalidFile;
    for (const auto& sample : track_.samples) {
        if (sample.size == 0 || sample.size > kLargestSample || sample.offset < 0) return kAudioFileStreamError_InvalidFile;
    }
    movieRead_ = true;
    return kNoErr;
}

// Fills the stream facts from the track and the decoder configuration. It needs the bytes of a
// real sample because the AAC profile is probed from them as well as from the cookie.
OSStatus Mp4StreamReader::announceFormat(std::span<const std::uint8_t> firstSample, AudioStreamOutput& output) {
    const auto config = AudioSpecificConfig::parse(track_.audioSpecificConfig);
    if (!config) return kAudioFileStreamError_InvalidFile;
    AudioStreamFacts& facts = output.facts();
    facts.fileFormat = majorBrand_ == fourCharCode("M4A ") ? kAudioFileM4AType : kAudioFileMPEG4Type;
    facts.magicCookie = track_.audioSpecificConfig;

    AudioStreamBasicDescription& format = facts.dataFormat;
    format.sampleRate = config->sampleRate;
    format.formatID = kAudioFormatMPEG4AAC;
    format.formatFlags = config->objectType;
    // Converts the duration from track units to frames: 1024 units at a timescale of 22050 and a
    // rate of 44100 give 2048. A zero timescale yields infinity or NaN, which fails the range test
    // and so selects the default.
    const double frames = double(track_.sampleDuration) * config->sampleRate / track_.timescale;
    format.framesPerPacket = frames >= 1 && frames <= 8192 ? static_cast<std::uint32_t>(std::lround(frames))
                                                           : kDefaultFramesPerPacket;
    // Configuration 0 names no channel count, so the track's own count stands in.
    format.channelsPerFrame = config->channelConfiguration != 0 ? config->channelConfiguration : track_.channels;
    if (format.channelsPerFrame == 0) return kAudioFileStreamError_UnsupportedDataFormat;
    facts.formatList = AacProfileProbe::formatList(format, AacProfileProbe::probe(facts.magicCookie, firstSample));

    const auto& samples = track_.samples;
    std::uint64_t totalBytes = 0;
    std::uint32_t largest = 0;
    for (const auto& sample : samples) {
        totalBytes += sample.size;
        largest = std::max(largest, sample.size);
    }
    facts.dataOffset = samples.front().offset;
    // This is the span from the first sample to the end of the last, gaps included, while
    // totalBytes counts sample bytes only. Two samples of 200 bytes at 1000 and 1500 give 700 here
    // and 400 there.
    facts.audioDataByteCount = static_cast<std::uint64_t>(samples.back().offset + samples.back().size - samples.front().offset);
    facts.audioDataPacketCount = samples.size();
    facts.packetSizeUpperBound = largest;
    facts.maximumPacketSize = largest;
    const double seconds = double(samples.size()) * format.framesPerPacket / format.sampleRate;
    facts.bitRate = track_.averageBitRate != 0 ? track_.averageBitRate
                                               : static_cast<std::uint32_t>(std::lround(totalBytes * 8.0 / seconds));
    formatKnown_ = true;
    output.formatKnown();
    return kNoErr;
}

ReadResult Mp4StreamReader::takeSamples(std::span<const std::uint8_t> bytes, std::int64_t position,
                                        AudioStreamOutput& output) {
    descriptions_.clear();
    std::size_t offset = 0;
    std::size_t batchStart = 0;
    OSStatus status = kNoErr;
    // Sends the collected samples as one run of bytes. Gaps inside the run go along undescribed,
    // as each description holds its sample's offset from batchStart.
    const auto flush = [&] {
        if (descriptions_.empty()) return;
        output.packets(bytes.data() + batchStart, static_cast<std::uint32_t>(offset - batchStart),
                       static_cast<std::uint32_t>(descriptions_.size()), descriptions_.data());
        descriptions_.clear();
    };
    while (nextSample_ < track_.samples.size()) {
        const auto& sample = track_.samples[nextSample_];
        const std::int64_t here = position + static_cast<std::int64_t>(offset);
        if (sample.offset < here) {  // behind us: the bytes came from a later point
            ++nextSample_;
            continue;
        }
        if (sample.offset > here) {
            // The gap may outlast this piece. With the sample at 5000, the position at 4800 and
            // 150 bytes left, all 150 are passed over and the next piece goes on from 4950.
            const auto gap = static_cast<std::size_t>(std::min<std::int64_t>(sample.offset - here, bytes.size() - offset));
            if (descriptions_.empty()) batchStart = offset + gap;
            offset += gap;
            if (offset == bytes.size()) break;
        }
        // A cut sample stays unused: offset still points at its start, so its bytes must be
        // offered again together with the rest.
        if (bytes.size() - offset < sample.size) break;
        if (!formatKnown_) {
            status = announceFormat(bytes.subspan(offset, sample.size), output);
            // Without a known format no sample has been collected yet, so the flush below sends
            // nothing.
            if (status != kNoErr) break;
        }
        if (descriptions_.empty()) batchStart = offset;
        descriptions_.push_back({static_cast<std::int64_t>(offset - batchStart), 0, sample.size});
        offset += sample.size;
        ++nextSample_;
    }
    // Must come before offset is moved to the end of the piece, since the length of the run is
    // worked out from offset.
    flush();
    if (nextSample_ == track_.samples.size()) {
        state_ = State::Trailer;
        offset = bytes.size();
    }
    return {status, offset};
}

// Makes the given packet the next to go out. The byte offset counts from the first sample,
// matching the dataOffset announced: a sample at 1500 in a track starting at 1000 gives 500. It is
// exact, as the table lists every sample.
OSStatus Mp4StreamReader::seek(std::int64_t packetOffset, std::int64_t& byteOffset, bool& estimated) {
    if (!formatKnown_) return kAudioFileStreamError_ValueUnknown;
    if (packetOffset < 0 || static_cast<std::uint64_t>(packetOffset) >= track_.samples.size()) {
        return kAudioFileStreamError_InvalidPacketOffset;
    }
    nextSample_ = static_cast<std::size_t>(packetOffset);
    byteOffset = track_.samples[nextSample_].offset - track_.samples.front().offset;
    estimated = false;
    // Reading resumes among samples, not at a box header, even if the trailer had been reached.
    state_ = State::Samples;
    return kNoErr;
}

}  // namespace velora::platform::media
