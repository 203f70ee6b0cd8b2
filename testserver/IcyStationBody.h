#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "testserver/IcyStation.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// What one connection of an IcyStation sends after the request: the header
// block (perhaps in two parts), then the looped track with its metadata
// blocks, paced or not. One connection's thread.
class IcyStationBody {
public:
    static constexpr std::size_t kChunkBytes = 4096;
    static constexpr std::chrono::milliseconds kSplitPause{50};

    explicit IcyStationBody(const IcyStation::Options& options, std::string headerBlock);

    // The next bytes to send; false once the last loop has been sent.
    bool next(std::string& chunk);

private:
    const IcyStation::Options& options_;
    std::string header_;
    std::size_t headerSent_ = 0;
    std::size_t trackAt_ = 0;
    std::size_t untilMetadata_;
    int loop_ = 1;
    bool titlePending_ = true;
    std::size_t audioSent_ = 0;
    std::chrono::steady_clock::time_point started_;

    // The last loop has been sent.
    bool finished() const;
    bool nextHeaderPart(std::string& chunk);
    std::string metadataBlock();
    void waitForPace();
};

}  // namespace velora::testserver
