/*
 * Keeps sent texts in memory in sending order and hands each to the courier; one mutex guards both
 * the list and the courier.
 */
#include "testserver/SmsOutbox.h"

#include "testserver/Namespace.h"

namespace velora::testserver {

void SmsOutbox::setCourier(Courier courier) {
    std::lock_guard lock(mutex_);
    courier_ = std::move(courier);
}

void SmsOutbox::send(std::string account, std::string text) {
    std::lock_guard lock(mutex_);
    messages_.push_back({std::move(account), std::move(text)});
    // The courier runs while the mutex is held, so it must not call back into this outbox:
    // std::mutex isn't recursive.
    if (courier_) courier_(messages_.back());
}

std::vector<SmsOutbox::Message> SmsOutbox::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::optional<std::string> SmsOutbox::lastTextTo(const std::string& account) const {
    std::lock_guard lock(mutex_);
    for (auto it = messages_.rbegin(); it != messages_.rend(); ++it) {
        if (it->account == account) return it->text;
    }
    return std::nullopt;
}

}  // namespace velora::testserver
