#pragma once

#include <memory>

#include "platform/foundation/Url.h"
#include "platform/media/Namespace.h"

namespace velora::platform::media {

// A media file named by a URL, as the image generator reads it. Asking for
// precise duration and timing changes nothing here: times are read as the
// file stores them. Immutable.
class URLAsset {
public:
    static constexpr const char* kPreferPreciseDurationAndTimingKey = "AVURLAssetPreferPreciseDurationAndTimingKey";

    explicit URLAsset(Url url, bool preferPreciseDurationAndTiming = false)
        : url_(std::move(url)), preferPreciseDurationAndTiming_(preferPreciseDurationAndTiming) {}

    const Url& url() const { return url_; }
    bool prefersPreciseDurationAndTiming() const { return preferPreciseDurationAndTiming_; }
    // What libavformat opens: the file's path, or the URL's text.
    std::string location() const { return url_.filePath().value_or(url_.absoluteString()); }

private:
    Url url_;
    bool preferPreciseDurationAndTiming_;
};

}  // namespace velora::platform::media
