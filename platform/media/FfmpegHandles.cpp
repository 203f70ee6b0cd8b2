#include "platform/media/FfmpegHandles.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace velora::platform::media {

namespace {

// Far above what a playable file needs (a 4K picture, a day's index), far
// below what a few crafted bytes could otherwise claim.
constexpr std::size_t kLargestAllocation = std::size_t{256} << 20;

}  // namespace

void prepareFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(kLargestAllocation);
    });
}

}  // namespace velora::platform::media
