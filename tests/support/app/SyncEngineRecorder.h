#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/contacts/sync/SyncNetworkEngineDelegate.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Records what a contact-sync engine tells its screen, from whichever thread
// tells it, and runs a test's action at each progress value. Thread-safe.
class SyncEngineRecorder : public app::SyncNetworkEngineDelegate {
public:
    // Run at each progress value, on the thread that reports it.
    std::function<void(float)> onProgress;

    void synContactSucess(const std::string& result) override;
    void synContactFail(std::int32_t code, const std::string& errorMsg) override;
    void synProgress(float progress) override;
    void synProgressText(const std::string& text) override;

    // A success or a failure came.
    bool ended() const;
    std::vector<std::string> successes() const;
    std::vector<std::pair<std::int32_t, std::string>> failures() const;
    std::vector<float> progress() const;
    std::vector<std::string> texts() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> successes_;
    std::vector<std::pair<std::int32_t, std::string>> failures_;
    std::vector<float> progress_;
    std::vector<std::string> texts_;
};

}  // namespace velora::testsupport
