#pragma once

#include <memory>

#include "platform/ui/alerts/UIAlertViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The alert of an expired sign-in, which the session's requests and queues
// show from below the session's sign-out: its answer goes to the answerer
// the session installs (Common, once made), which signs out. Main thread.
class TokenTimeoutAlert {
public:
    static constexpr int kTag = 142;

    TokenTimeoutAlert() = delete;

    // "登录超时" / "请重新登录！" with "确定", tagged kTag.
    static void show();
    static void setAnswerer(std::weak_ptr<UIAlertViewDelegate> answerer);
};

}  // namespace velora::app
