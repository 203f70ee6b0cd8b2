#include "platform/ui/web/OfficeInstance.h"

#include <chrono>
#include <string_view>
#include <thread>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"

namespace velora::platform::ui {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);

std::string lockFile() { return OfficeInstance::profileDirectory() + "/.lock"; }
std::string placeholder() { return OfficeInstance::profileDirectory() + "/kept-open.txt"; }

}  // namespace

OfficeInstance& OfficeInstance::shared() {
    static OfficeInstance instance;
    return instance;
}

std::string OfficeInstance::profileDirectory() { return Paths::cachesDirectory() + "/OfficeProfile"; }

std::string OfficeInstance::userInstallationArgument() const {
    return "-env:UserInstallation=" + Url::fileURLWithPath(profileDirectory()).absoluteString();
}

std::unique_lock<std::mutex> OfficeInstance::takeTurn(Duration limit, const Cancelled& cancelled) {
    std::unique_lock turn(turn_, std::defer_lock);
    while (!turn.try_lock()) {
        if (cancelled()) return turn;
        std::this_thread::sleep_for(kPollInterval);
    }
    if (kept_ && keptProfile_ != profileDirectory()) kept_.reset();
    if (kept_ && !kept_->hasEnded()) waitUntilKeptAnswers(limit, cancelled);
    return turn;
}

void OfficeInstance::waitUntilKeptAnswers(Duration limit, const Cancelled& cancelled) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const FileManager& files = FileManager::defaultManager();
    while (!files.fileExists(lockFile()) && !kept_->hasEnded() && !cancelled() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kPollInterval);
    }
}

void OfficeInstance::endTurn(bool timedOut) {
    if (timedOut) kept_.reset();
    if (!kept_ || kept_->hasEnded()) startKept();
}

void OfficeInstance::startKept() {
    const FileManager& files = FileManager::defaultManager();
    files.createDirectory(profileDirectory(), true);
    files.writeAtomically(placeholder(), std::string_view{});
    // Left by an instance that was killed; the new one writes its own.
    files.removeItem(lockFile());
    keptProfile_ = profileDirectory();
    kept_ = ChildProcess::start(kProgram, {"--headless", "--norestore", "--nolockcheck", userInstallationArgument(),
                                           placeholder()});
}

}  // namespace velora::platform::ui
