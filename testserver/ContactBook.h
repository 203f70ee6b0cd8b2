#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testserver/DevicePerson.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The contacts service's state for one account, and what its sync actions
// mean here:
// - the cloud book: contacts by source id with the vCard text last stored;
// - per device (its "imei=" identifier) the map from device record id to
//   source id with the vCard last synced for that person;
// - the sessions opened by step 0, each good for one step 1 of the same
//   session text and action until it expires;
// - the reply of every applied step 1 by uuid and body digest, so that a
//   step 1 sent again gets the same reply without being applied twice.
// Each device person of a step 1 is first taken to the contact its map
// names; a person the map does not name is matched to a contact no other
// person of the request took whose vCard says the same (canonically, groups
// aside), so a rerun never duplicates.
// - upload makes the cloud book equal to the device book: contacts no person
//   took are removed; the counters count cloud adds, replacements and removals;
// - download answers the records that make the device book equal to the
//   cloud book: "R" for a person whose contact says otherwise (groups
//   included), "D" for a person without contact, "A" for each contact no
//   person took; the counters count those records;
// - merge is a union both ways: a person without contact becomes a new
//   contact, a contact no person took goes to the device as "A"; where both
//   sides differ the device's version wins unless only the cloud's changed
//   since the last sync (then "R"); nothing is deleted.
// Every member may be called from any thread (one mutex).
class ContactBook {
public:
    struct Contact {
        std::int64_t sourceID;
        std::string vcard;
    };
    struct Counters {
        int add = 0;
        int replace = 0;
        int remove = 0;
    };
    // What a book-moving action answers: its counters, the device map
    // ("S:local:source") and the records for the device.
    struct Outcome {
        Counters counters;
        std::vector<std::pair<std::int64_t, std::int64_t>> map;
        std::string records;
    };
    struct Session {
        std::string session;
        std::string uuid;
        bool enableSync = false;
    };

    static constexpr std::chrono::minutes kSessionLife{30};

    explicit ContactBook(const std::vector<std::string>& vcards = {});

    std::vector<Contact> contacts() const;
    std::size_t count() const;
    // The new contact's source id.
    std::int64_t add(std::string vcard);
    // Stores the vCard under the id, as an edit on the web does.
    void put(std::int64_t sourceID, std::string vcard);
    // How many of the ids named a contact.
    int remove(const std::vector<std::int64_t>& sourceIDs);

    Session openSession(const std::string& sessionText, const std::string& action);
    // Takes the session of that uuid; whether it was open, unexpired and
    // opened with the same session text and action.
    bool takeSession(const std::string& uuid, const std::string& sessionText, const std::string& action);
    void expireSessions();

    std::optional<std::string> appliedReply(const std::string& uuid, const std::string& digest) const;
    void rememberReply(const std::string& uuid, const std::string& digest, std::string reply);

    Outcome upload(const std::string& device, const std::vector<DevicePerson>& people);
    Outcome download(const std::string& device, const std::vector<DevicePerson>& people);
    Outcome merge(const std::string& device, const std::vector<DevicePerson>& people);

private:
    struct Mapping {
        std::int64_t sourceID;
        std::string synced;
    };
    using DeviceMap = std::map<std::int64_t, Mapping>;
    struct PendingSession {
        std::string sessionText;
        std::string action;
        std::chrono::steady_clock::time_point expiry;
    };
    // A device person and the contact it was taken to, if any.
    struct Taken {
        const DevicePerson* person;
        std::optional<std::int64_t> sourceID;
        const Mapping* mapping;
    };

    mutable std::mutex mutex_;
    std::map<std::int64_t, std::string> contacts_;
    std::int64_t nextSourceID_ = 1;
    std::map<std::string, DeviceMap> devices_;
    std::map<std::string, PendingSession> sessions_;
    std::map<std::pair<std::string, std::string>, std::string> replies_;

    std::vector<Taken> take(const DeviceMap& map, const std::vector<DevicePerson>& people,
                            std::vector<std::int64_t>& untaken) const;
    // Adds an "A" record of each contact.
    void sendToDevice(const std::vector<std::int64_t>& sourceIDs, Outcome& outcome) const;
    static bool same(const std::string& first, const std::string& second, bool withGroups);
    static std::string record(char kind, std::int64_t localID, std::int64_t sourceID, const std::string& vcard);
};

}  // namespace velora::testserver
