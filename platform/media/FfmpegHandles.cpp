#include "platform/media/FfmpegHandles.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace velora::platform::media {

void prepareFfmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}  // namespace velora::platform::media
