/*
 * Collects batches of log records for tests to read back. A batch is checked and parsed in full
 * before the lock is taken, then either refused or appended whole, so a bad item leaves nothing
 * behind.
 */
#include "testserver/UsageLogStore.h"

#include <optional>
#include <utility>

#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kLogName = "userBehaviorLog";
constexpr const char* kItemName = "item";

// An item's text is a run of elements without a root of its own.
std::optional<XmlRequest::Record> itemRecord(const std::string& itemText) {
    // The wrapper supplies the single root that parsing needs: "<a>1</a><b>2</b>" becomes one item
    // element with two children.
    auto item = XmlRequest::parse("<" + std::string(kItemName) + ">" + itemText + "</" + kItemName + ">");
    if (!item) return std::nullopt;
    return item->childTexts();
}

}  // namespace

std::string UsageLogStore::recordOprLogEx(const XmlRequest& request) {
    const auto items = request.texts(kLogName, kItemName);
    if (request.announcedLength(kLogName) != items.size()) {
        return XmlReply::failure(kMalformedBatch, "length does not match the items");
    }
    std::vector<XmlRequest::Record> batch;
    for (const auto& text : items) {
        auto record = itemRecord(text);
        if (!record) return XmlReply::failure(kMalformedBatch, "an item is not XML");
        batch.push_back(std::move(*record));
    }
    std::lock_guard lock(mutex_);
    // Reads and clears the switch in one step, so one batch is refused. Malformed batches return
    // earlier and do not use it up.
    if (std::exchange(refuseNext_, false)) return XmlReply::failure(kRefusedBatch, "batch refused");
    records_.insert(records_.end(), batch.begin(), batch.end());
    return XmlReply::result(XmlReply::kSuccess);
}

void UsageLogStore::refuseNextBatch() {
    std::lock_guard lock(mutex_);
    refuseNext_ = true;
}

std::vector<XmlRequest::Record> UsageLogStore::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

}  // namespace velora::testserver
