/*
 * Keeps the two replacement texts behind one mutex, apart from the count hold; the getters hand
 * out copies, so a handler's text stays unchanged when a test sets another one meanwhile.
 */
#include "testserver/ContactReplySwitches.h"

namespace velora::testserver {

void ContactReplySwitches::setCountBody(std::optional<std::string> body) {
    std::lock_guard lock(mutex_);
    countBody_ = std::move(body);
}

void ContactReplySwitches::setQueryJson(std::optional<std::string> json) {
    std::lock_guard lock(mutex_);
    queryJson_ = std::move(json);
}

std::optional<std::string> ContactReplySwitches::countBody() const {
    std::lock_guard lock(mutex_);
    return countBody_;
}

std::optional<std::string> ContactReplySwitches::queryJson() const {
    std::lock_guard lock(mutex_);
    return queryJson_;
}

}  // namespace velora::testserver
