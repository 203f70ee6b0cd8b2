/*
 * Keeps each account's records in the order they were added and answers queries with copies,
 * sorted by time where order matters. Each public method holds the one mutex for its whole body.
 * The private newestFirst takes no lock of its own: list and correspondents call it with the mutex
 * already held, and locking again there would deadlock.
 */
#include "testserver/MessageStore.h"

#include <algorithm>

#include "testserver/Namespace.h"

namespace velora::testserver {

std::string MessageStore::put(const std::string& account, Record record) {
    std::lock_guard lock(mutex_);
    // An id the caller brings is kept unchecked, so two records may share one; find then answers
    // the earlier added and remove drops both.
    if (record.msgID.empty()) record.msgID = "msg" + std::to_string(nextID_++);
    std::string id = record.msgID;
    records_[account].push_back(std::move(record));
    return id;
}

// Latest time first; of two alike, the one added later.
std::vector<MessageStore::Record> MessageStore::newestFirst(const std::string& account) const {
    auto found = records_.find(account);
    if (found == records_.end()) return {};
    // The reversed copy puts later additions first, and the stable sort keeps that order among
    // equal times.
    std::vector<Record> records(found->second.rbegin(), found->second.rend());
    // Comparing as text orders by time because the form has a fixed width with the year leading.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.t > b.t; });
    return records;
}

MessageStore::Page MessageStore::list(const std::string& account, int mType, std::int64_t first,
                                      std::int64_t last) const {
    std::lock_guard lock(mutex_);
    Page page;
    std::int64_t number = 0;
    for (auto& record : newestFirst(account)) {
        if (record.mType != mType) continue;
        // Counted before the range check: with five records and a range of 2 to 3, the page holds
        // two records but its count is 5.
        ++number;
        ++page.count;
        if (!record.read) ++page.unread;
        if (number >= first && number <= last) page.records.push_back(std::move(record));
    }
    return page;
}

std::optional<MessageStore::Record> MessageStore::find(const std::string& account, const std::string& msgID) const {
    std::lock_guard lock(mutex_);
    auto found = records_.find(account);
    if (found == records_.end()) return std::nullopt;
    auto record = std::find_if(found->second.begin(), found->second.end(),
                               [&](const Record& candidate) { return candidate.msgID == msgID; });
    return record == found->second.end() ? std::nullopt : std::optional(*record);
}

void MessageStore::remove(const std::string& account, const std::vector<std::string>& msgIDs) {
    std::lock_guard lock(mutex_);
    auto found = records_.find(account);
    if (found == records_.end()) return;
    std::erase_if(found->second, [&](const Record& record) {
        return std::find(msgIDs.begin(), msgIDs.end(), record.msgID) != msgIDs.end();
    });
}

std::vector<MessageStore::Correspondent> MessageStore::correspondents(const std::string& account) const {
    std::lock_guard lock(mutex_);
    std::vector<Correspondent> summaries;
    for (const auto& record : newestFirst(account)) {
        const std::string& other = record.snd == account ? record.rcv : record.snd;
        auto summary = std::find_if(summaries.begin(), summaries.end(),
                                    [&](const Correspondent& known) { return known.msisdn == other; });
        if (summary == summaries.end()) {
            // Records arrive newest first, so the one that opens a summary supplies its latest
            // time, type and text, and older ones only add to the counts.
            summaries.push_back({other, 0, 0, record.t, record.mType, record.ttl});
            summary = summaries.end() - 1;
        }
        ++summary->messages;
        if (!record.read) ++summary->unread;
    }
    return summaries;
}

}  // namespace velora::testserver
