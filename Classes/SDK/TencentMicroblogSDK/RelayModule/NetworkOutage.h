#pragma once

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UINoteView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Whether the device has no network at all, read afresh: neither the local
// Wi-Fi nor the internet can be reached. Main thread.
class NetworkOutage {
public:
    static constexpr const char* kNote = "网络请求失败,稍候请重试";

    static bool isOffline();
    // Offline now, the note shows kNote after `seconds`.
    static void noteIfOffline(UINoteView& note, double seconds);
};

}  // namespace velora::app
