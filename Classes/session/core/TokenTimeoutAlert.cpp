/*
 * Shows the alert that asks for a new sign-in and routes its answer to a delegate installed
 * separately. The delegate is held weakly under a mutex, so installing one does not keep it alive,
 * and a later replacement affects only alerts shown after it.
 */
#include "Classes/session/core/TokenTimeoutAlert.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/alerts/UIAlertView.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kTimeoutTitle = "登录超时";
constexpr const char* kTimeoutMessage = "请重新登录！";
constexpr const char* kTimeoutButton = "确定";

// The answerer may be installed from any thread: the session is made on first use.
std::mutex answererMutex;
std::weak_ptr<UIAlertViewDelegate> installedAnswerer;

std::weak_ptr<UIAlertViewDelegate> answerer() {
    std::lock_guard lock(answererMutex);
    return installedAnswerer;
}

}  // namespace

void TokenTimeoutAlert::show() {
    auto alert = std::make_shared<UIAlertView>(kTimeoutTitle, kTimeoutMessage, answerer(),
                                               std::optional<std::string>(kTimeoutButton), std::vector<std::string>{});
    // The tag lets a delegate that serves several alerts recognise this one.
    alert->setTag(kTag);
    alert->show();
}

void TokenTimeoutAlert::setAnswerer(std::weak_ptr<UIAlertViewDelegate> answerer) {
    std::lock_guard lock(answererMutex);
    installedAnswerer = std::move(answerer);
}

}  // namespace velora::app
