/*
 * Keeps a numbered set of vCard texts and reconciles it with the contact lists that devices send.
 * Upload, download and merge share one path: the device's people are paired with stored contacts,
 * each pair is settled in the direction of that operation, and the contacts nobody claimed are
 * then erased or sent to the device. Each run ends by replacing the device's map of local IDs to
 * source IDs and last synced texts, which the next run pairs by. Sessions and remembered replies
 * sit beside this under the same mutex, which is not recursive, so the helpers that read the
 * contacts rely on the caller's lock.
 */
#include "testserver/ContactBook.h"

#include <algorithm>
#include <set>

#include "platform/crypto/Hex.h"
#include "platform/crypto/SecureRandom.h"
#include "testserver/ContactVCardFields.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr std::string_view kEndVCard = "END:VCARD";

std::string randomHex(std::size_t bytes) { return Hex::encode(SecureRandom::bytes(bytes), Hex::Case::Lower); }

}  // namespace

ContactBook::ContactBook(const std::vector<std::string>& vcards) {
    for (const std::string& vcard : vcards) contacts_[nextSourceID_++] = vcard;
}

std::vector<ContactBook::Contact> ContactBook::contacts() const {
    std::lock_guard lock(mutex_);
    std::vector<Contact> all;
    for (const auto& [sourceID, vcard] : contacts_) all.push_back({sourceID, vcard});
    return all;
}

std::size_t ContactBook::count() const {
    std::lock_guard lock(mutex_);
    return contacts_.size();
}

// Returns the ID just used and leaves the counter one past it.
std::int64_t ContactBook::add(std::string vcard) {
    std::lock_guard lock(mutex_);
    contacts_[nextSourceID_] = std::move(vcard);
    return nextSourceID_++;
}

void ContactBook::put(std::int64_t sourceID, std::string vcard) {
    std::lock_guard lock(mutex_);
    contacts_[sourceID] = std::move(vcard);
    // Keeps later new IDs clear of this one: with the counter at 5, putting 40 moves it to 41,
    // while putting 3 leaves it at 5.
    nextSourceID_ = std::max(nextSourceID_, sourceID + 1);
}

int ContactBook::remove(const std::vector<std::int64_t>& sourceIDs) {
    std::lock_guard lock(mutex_);
    int removed = 0;
    // Erasing yields 0 or 1, so unknown or repeated IDs add nothing to the result. Device maps may
    // still name an erased ID; take() checks for that.
    for (std::int64_t sourceID : sourceIDs) removed += static_cast<int>(contacts_.erase(sourceID));
    return removed;
}

ContactBook::Session ContactBook::openSession(const std::string& sessionText, const std::string& action) {
    std::lock_guard lock(mutex_);
    Session session{randomHex(8), randomHex(16), false};
    sessions_[session.uuid] = {sessionText, action, std::chrono::steady_clock::now() + kSessionLife};
    return session;
}

bool ContactBook::takeSession(const std::string& uuid, const std::string& sessionText, const std::string& action) {
    std::lock_guard lock(mutex_);
    auto found = sessions_.find(uuid);
    if (found == sessions_.end()) return false;
    PendingSession pending = found->second;
    // Erased before the checks, so a session is used up even when the text, action or time doesn't
    // match.
    sessions_.erase(found);
    return pending.sessionText == sessionText && pending.action == action &&
           std::chrono::steady_clock::now() < pending.expiry;
}

void ContactBook::expireSessions() {
    std::lock_guard lock(mutex_);
    // The entries stay in the map, but no current time lies before this expiry, so a later
    // takeSession() fails.
    for (auto& [uuid, pending] : sessions_) pending.expiry = std::chrono::steady_clock::time_point::min();
}

// The key is the pair, so the same uuid with another digest finds nothing.
std::optional<std::string> ContactBook::appliedReply(const std::string& uuid, const std::string& digest) const {
    std::lock_guard lock(mutex_);
    auto found = replies_.find({uuid, digest});
    return found == replies_.end() ? std::nullopt : std::optional<std::string>(found->second);
}

void ContactBook::rememberReply(const std::string& uuid, const std::string& digest, std::string reply) {
    std::lock_guard lock(mutex_);
    replies_[{uuid, digest}] = std::move(reply);
}

bool ContactBook::same(const std::string& first, const std::string& second, bool withGroups) {
    return ContactVCardFields(first).canonical(withGroups) == ContactVCardFields(second).canonical(withGroups);
}

// Kind 'R' with local ID 7 and source ID 12 starts with the line "R:7:12". An empty vCard gives
// that line alone, as deletions use it.
std::string ContactBook::record(char kind, std::int64_t localID, std::int64_t sourceID, const std::string& vcard) {
    std::string text = std::string(1, kind) + ":" + std::to_string(localID) + ":" + std::to_string(sourceID) + "\n";
    if (vcard.empty()) return text;
    // Records end with "END:VCARD\n", whatever line end the stored text has.
    std::size_t end = vcard.rfind(kEndVCard);
    return text + (end == std::string::npos ? vcard : vcard.substr(0, end)) + std::string(kEndVCard) + "\n";
}

// The local ID is 0 because these contacts are paired with no person on the device. They also stay
// out of the device's map, so a later run can pair them by content. Each ID must exist, since at()
// throws otherwise.
void ContactBook::sendToDevice(const std::vector<std::int64_t>& sourceIDs, Outcome& outcome) const {
    for (std::int64_t sourceID : sourceIDs) {
        outcome.records += record('A', 0, sourceID, contacts_.at(sourceID));
        ++outcome.counters.add;
    }
}

// Pairs each person with at most one stored contact and appends the unclaimed ones to untaken. The
// results point into map and people, so both must stay unchanged while they are in use.
std::vector<ContactBook::Taken> ContactBook::take(const DeviceMap& map, const std::vector<DevicePerson>& people,
                                                  std::vector<std::int64_t>& untaken) const {
    std::vector<Taken> taken;
    std::set<std::int64_t> claimed;
    for (const DevicePerson& person : people) {
        auto mapped = map.find(person.localID);
        const Mapping* mapping = mapped == map.end() ? nullptr : &mapped->second;
        std::optional<std::int64_t> sourceID;
        // A mapping counts only while its contact still exists, and if two people map to the same
        // contact the first one keeps it.
        if (mapping && contacts_.count(mapping->sourceID) && !claimed.count(mapping->sourceID)) {
            sourceID = mapping->sourceID;
            claimed.insert(*sourceID);
        }
        taken.push_back({&person, sourceID, mapping});
    }
    // Content matching waits until all mappings are settled. Otherwise an unmapped person with the
    // same content as contact 5 could take it from a later person who is mapped to 5.
    for (Taken& entry : taken) {
        if (entry.sourceID) continue;
        for (const auto& [sourceID, vcard] : contacts_) {
            if (claimed.count(sourceID) || !same(vcard, entry.person->vcard, false)) continue;
            entry.sourceID = sourceID;
            claimed.insert(sourceID);
            break;
        }
    }
    for (const auto& [sourceID, vcard] : contacts_)
        if (!claimed.count(sourceID)) untaken.push_back(sourceID);
    return taken;
}

// Makes the stored contacts mirror the device: unpaired people are added under new IDs, paired
// ones overwrite the stored text, and unclaimed contacts are erased.
ContactBook::Outcome ContactBook::upload(const std::string& device, const std::vector<DevicePerson>& people) {
    std::lock_guard lock(mutex_);
    Outcome outcome;
    std::vector<std::int64_t> untaken;
    DeviceMap fresh;
    for (const Taken& entry : take(devices_[device], people, untaken)) {
        std::int64_t sourceID = entry.sourceID.value_or(nextSourceID_);
        if (!entry.sourceID) {
            ++nextSourceID_;
            ++outcome.counters.add;
        } else if (!same(contacts_[sourceID], entry.person->vcard, true)) {
            ++outcome.counters.replace;
        }
        contacts_[sourceID] = entry.person->vcard;
        fresh[entry.person->localID] = {sourceID, entry.person->vcard};
    }
    for (std::int64_t sourceID : untaken) {
        contacts_.erase(sourceID);
        ++outcome.counters.remove;
    }
    // Replaced only after the loop, because the entries from take() point into the old map.
    devices_[device] = std::move(fresh);
    return outcome;
}

// Makes the device mirror the stored contacts, which stay unchanged. People without a counterpart
// are deleted on the device, differing ones replaced, and unclaimed contacts added.
ContactBook::Outcome ContactBook::download(const std::string& device, const std::vector<DevicePerson>& people) {
    std::lock_guard lock(mutex_);
    Outcome outcome;
    std::vector<std::int64_t> untaken;
    DeviceMap fresh;
    // Collected apart so that deletions follow all other records, under their own heading.
    std::string deletes;
    for (const Taken& entry : take(devices_[device], people, untaken)) {
        const std::int64_t localID = entry.person->localID;
        if (!entry.sourceID) {
            deletes += record('D', localID, 0, "");
            ++outcome.counters.remove;
            continue;
        }
        const std::string& vcard = contacts_[*entry.sourceID];
        if (!same(vcard, entry.person->vcard, true)) {
            outcome.records += record('R', localID, *entry.sourceID, vcard);
            ++outcome.counters.replace;
        }
        fresh[localID] = {*entry.sourceID, vcard};
        outcome.map.emplace_back(localID, *entry.sourceID);
    }
    sendToDevice(untaken, outcome);
    if (!deletes.empty()) outcome.records += "Delete:\n" + deletes;
    devices_[device] = std::move(fresh);
    return outcome;
}

// Keeps the contacts of both sides. The add counter covers those sent to the device, not those
// newly stored here.
ContactBook::Outcome ContactBook::merge(const std::string& device, const std::vector<DevicePerson>& people) {
    std::lock_guard lock(mutex_);
    Outcome outcome;
    std::vector<std::int64_t> untaken;
    DeviceMap fresh;
    for (const Taken& entry : take(devices_[device], people, untaken)) {
        const DevicePerson& person = *entry.person;
        std::int64_t sourceID = entry.sourceID.value_or(nextSourceID_);
        if (!entry.sourceID) {
            ++nextSourceID_;
            contacts_[sourceID] = person.vcard;
        } else if (!same(contacts_[sourceID], person.vcard, true)) {
            // The stored text wins only if the device still holds the text of the last sync. With
            // v1 synced, v1 on the device and v2 here, v2 is sent; with v3 on the device, v3
            // overwrites v2. A person paired by content with a contact other than the mapped one
            // has no such baseline, so the device's text wins.
            bool onlyCloudChanged = entry.mapping && entry.mapping->sourceID == sourceID &&
                                    same(entry.mapping->synced, person.vcard, true);
            if (onlyCloudChanged) {
                outcome.records += record('R', person.localID, sourceID, contacts_[sourceID]);
                ++outcome.counters.replace;
            } else {
                contacts_[sourceID] = person.vcard;
            }
        }
        // Read after the choice above, so the baseline for the next merge is the text that won.
        fresh[person.localID] = {sourceID, contacts_[sourceID]};
        outcome.map.emplace_back(person.localID, sourceID);
    }
    sendToDevice(untaken, outcome);
    devices_[device] = std::move(fresh);
    return outcome;
}

}  // namespace velora::testserver
