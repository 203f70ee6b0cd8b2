/*
 * Produces a connection's bytes chunk by chunk: each next() call first serves what is left of the
 * header, then audio, with a metadata block appended where one is due. The positions in header,
 * track and metadata interval live in the object, so calls must come one after another.
 */
#include "testserver/IcyStationBody.h"

#include <algorithm>
#include <thread>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr std::size_t kMetadataUnit = 16;
constexpr std::size_t kMostMetadataUnits = 255;

}  // namespace

IcyStationBody::IcyStationBody(const IcyStation::Options& options, std::string headerBlock)
    : options_(options), header_(std::move(headerBlock)), untilMetadata_(options.metaint),
      started_(std::chrono::steady_clock::now()) {}

bool IcyStationBody::next(std::string& chunk) {
    if (headerSent_ < header_.size()) return nextHeaderPart(chunk);
    if (options_.track.empty() || finished()) return false;
    waitForPace();
    // A chunk ends at the nearest limit. With a 10000-byte track and metaint 8192, chunks are
    // 4096, 4096 plus a block, then 1808 to the track's end; 6384 audio bytes remain until the
    // next block.
    std::size_t count = std::min(kChunkBytes, options_.track.size() - trackAt_);
    if (options_.metaint > 0) count = std::min(count, untilMetadata_);
    chunk.assign(options_.track, trackAt_, count);
    trackAt_ += count;
    audioSent_ += count;
    if (trackAt_ == options_.track.size()) {
        trackAt_ = 0;
        ++loop_;
        titlePending_ = true;
    }
    // The loop has already advanced here, so a block due exactly at the track's end names the new
    // loop, or is left out after the last.
    if (options_.metaint > 0 && (untilMetadata_ -= count) == 0) {
        // A Nanocaster server announces an interval but sends plain audio.
        if (options_.mode != IcyStation::Mode::Nanocaster && !finished()) chunk += metadataBlock();
        untilMetadata_ = options_.metaint;
    }
    return true;
}

bool IcyStationBody::finished() const { return options_.loops > 0 && loop_ > options_.loops; }

bool IcyStationBody::nextHeaderPart(std::string& chunk) {
    const bool split = options_.splitHeaderAt > 0 && options_.splitHeaderAt < header_.size();
    if (split && headerSent_ == options_.splitHeaderAt) std::this_thread::sleep_for(kSplitPause);
    const std::size_t end = split && headerSent_ < options_.splitHeaderAt ? options_.splitHeaderAt : header_.size();
    chunk.assign(header_, headerSent_, end - headerSent_);
    headerSent_ = end;
    return true;
}

// The first block of a loop names it; the blocks between are empty.
std::string IcyStationBody::metadataBlock() {
    if (!titlePending_) return std::string(1, '\0');
    titlePending_ = false;
    const std::string title = IcyStation::streamTitle(options_.titlePrefix, loop_);
    // Rounds up to whole units: "StreamTitle='Loop 1';" has 21 bytes and needs 2, giving a length
    // byte and 32 bytes padded with zeros.
    const std::size_t needed = (title.size() + kMetadataUnit - 1) / kMetadataUnit;
    const std::size_t units = std::min(kMostMetadataUnits, std::max(needed, options_.titleUnits));
    std::string block(1, static_cast<char>(units));
    block += title.substr(0, units * kMetadataUnit);
    block.resize(1 + units * kMetadataUnit, '\0');
    return block;
}

void IcyStationBody::waitForPace() {
    if (options_.byteRate <= 0) return;
    // Due times count from the start, so one late chunk does not delay the rest. At 16000 bytes
    // per second, the second 4096-byte chunk is due after 0.256 s.
    const auto due = started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(audioSent_ / options_.byteRate));
    std::this_thread::sleep_until(due);
}

}  // namespace velora::testserver
