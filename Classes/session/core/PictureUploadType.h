#pragma once

#include <atomic>

#include "Classes/Namespace.h"

namespace velora::app {

// How pictures are uploaded, as the settings chose: 1 compressed, 0 at full
// size. Any thread.
class PictureUploadType {
public:
    PictureUploadType() = delete;

    static int current() { return type_; }
    static void set(int type) { type_ = type; }

private:
    static inline std::atomic<int> type_{0};
};

}  // namespace velora::app
