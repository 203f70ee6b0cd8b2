/*
 * Appends each report of the engine to the list for its kind under one mutex, so a test can ask
 * from its own thread while the engine reports from another. The getters return copies made under
 * the same lock. Nothing empties the lists, so a recorder kept for a second run still answers
 * ended() from the first.
 */
#include "support/app/SyncEngineRecorder.h"

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

void SyncEngineRecorder::synContactSucess(const std::string& result) {
    std::lock_guard lock(mutex_);
    successes_.push_back(result);
}

void SyncEngineRecorder::synContactFail(std::int32_t code, const std::string& errorMsg) {
    std::lock_guard lock(mutex_);
    failures_.emplace_back(code, errorMsg);
}

void SyncEngineRecorder::synProgress(float progress) {
    {
        std::lock_guard lock(mutex_);
        progress_.push_back(progress);
    }
    // Called with the lock released: the mutex is not recursive, so an action that calls
    // progress() or ended() would deadlock under it. The value is already in the list by then.
    if (onProgress) onProgress(progress);
}

void SyncEngineRecorder::synProgressText(const std::string& text) {
    std::lock_guard lock(mutex_);
    texts_.push_back(text);
}

bool SyncEngineRecorder::ended() const {
    std::lock_guard lock(mutex_);
    return !successes_.empty() || !failures_.empty();
}

std::vector<std::string> SyncEngineRecorder::successes() const {
    std::lock_guard lock(mutex_);
    return successes_;
}

std::vector<std::pair<std::int32_t, std::string>> SyncEngineRecorder::failures() const {
    std::lock_guard lock(mutex_);
    return failures_;
}

std::vector<float> SyncEngineRecorder::progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::vector<std::string> SyncEngineRecorder::texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

}  // namespace velora::testsupport
