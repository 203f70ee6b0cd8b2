/*
 * Runs two contact engines one after the other and prints what they tell. Each step makes an
 * engine and a delegate object that stores the outcome, starts the engine with the session, pumps
 * the main run loop until its condition holds or the patience ends, and then reads the outcome.
 * Local shared pointers hold both objects during the wait. The merge starts only after the count
 * was shown.
 */
#include "Classes/ContactSyncReport.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "Classes/ShownValue.h"
#include "Classes/contacts/sync/OnLineContactsEngine.h"
#include "Classes/contacts/sync/SynContactEngine.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr auto kContactSyncPatience = std::chrono::seconds(120);

class CountOutcome : public OnLineContactsEngineDelegate {
public:
    // Stays empty until success is told. A failure and an expired wait therefore take the same
    // path in showCount(); after an expired wait the failure text is empty.
    std::optional<std::string> count;
    std::string failure;
    void contactCountSucess(const std::string& text) override { count = text; }
    void contactCountFail(std::int32_t code, const std::string& message) override {
        failure = std::to_string(code) + " " + message;
    }
};

// Told from the engine's threads.
class MergeOutcome : public SyncNetworkEngineDelegate {
public:
    // Atomic, so that the main thread can test it in its wait without taking the lock.
    std::atomic<bool> ended{false};
    void synContactSucess(const std::string& info) override { end(info, {}); }
    void synContactFail(std::int32_t code, const std::string& message) override {
        end({}, std::to_string(code) + " " + message);
    }
    // Returns a copy made under the lock; a reference would be read after the lock is gone.
    std::string info() const {
        std::lock_guard lock(mutex_);
        return info_;
    }
    std::string failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    mutable std::mutex mutex_;
    std::string info_;
    std::string failure_;

    // Sets both texts under one lock and `ended` last, so whoever sees `ended` true finds the
    // texts in place.
    void end(std::string info, std::string failure) {
        std::lock_guard lock(mutex_);
        info_ = std::move(info);
        failure_ = std::move(failure);
        ended = true;
    }
};

// The value of an INFO line "key:value", as shown; "0" when there is none.
std::string counterText(const std::string& info, const std::string& key) {
    // The line break in front ties the key to the start of a line, so a longer key that ends in
    // the same letters does not match. The first line of `info` is not searched.
    const std::size_t at = info.find("\n" + key + ":");
    if (at == std::string::npos) return "0";
    // Skips the line break, the key and the colon. In "INFO\nadd:3\nreplace:1" the key "add" gives
    // at = 4 and from = 4 + 3 + 2 = 9, and the next break at 10 leaves "3". On the last line
    // find() gives npos, and substr() then takes the rest of the text.
    const std::size_t from = at + key.size() + 2;
    return ShownValue::decodedText(info.substr(from, info.find('\n', from) - from));
}

}  // namespace

int ContactSyncReport::run(const std::string& session) {
    if (int failed = showCount(session)) return failed;
    return showMerge(session);
}

int ContactSyncReport::showCount(const std::string& session) {
    auto engine = std::make_shared<OnLineContactsEngine>();
    auto outcome = std::make_shared<CountOutcome>();
    engine->setDelegate(outcome);
    engine->startWithMSession(session);
    RunLoop::main().runUntil([&] { return !engine->isRunning(); }, kContactSyncPatience);
    // The count decides, not the engine's state: once it was told, it is shown.
    if (!outcome->count) {
        err_ << "Cloud contact count failed: " << ShownValue::decodedText(outcome->failure) << "\n";
        return 1;
    }
    out_ << "Cloud contacts: " << ShownValue::decodedText(*outcome->count) << "\n";
    return 0;
}

int ContactSyncReport::showMerge(const std::string& session) {
    auto engine = std::make_shared<SynContactEngine>();
    auto outcome = std::make_shared<MergeOutcome>();
    engine->setDelegate(outcome);
    engine->startWithMSession(session);
    // The told end is not enough: the wait goes on while the engine still reports writing.
    RunLoop::main().runUntil([&] { return outcome->ended && !engine->isWriting(); }, kContactSyncPatience);
    // synContactFail() puts the code in front of the message, so a failure text is never empty,
    // even with an empty message, and an empty one can stand for success.
    if (!outcome->ended || !outcome->failure().empty()) {
        err_ << "Contact merge failed: " << ShownValue::decodedText(outcome->failure()) << "\n";
        return 1;
    }
    const std::string info = outcome->info();
    out_ << "Contact merge with the device book: added " << counterText(info, "add") << ", replaced "
         << counterText(info, "replace") << ", deleted " << counterText(info, "delete") << "\n";
    return 0;
}

}  // namespace velora::app
