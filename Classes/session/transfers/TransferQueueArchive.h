#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/KeyedArchiveFragments.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The per-user file of a transfer queue: "<user id><suffix>" in Documents
// (the name made safe by LocalFileName), a keyed archive whose root, under
// "TaskInfo", is the queue's dictionary. Without a signed-in user there is
// no file: nothing is read and nothing written.
//
// Writes are atomic (temporary file and rename), and reuse the written form
// of every record unchanged since the last write. scheduleWrite() coalesces
// every change of one main-run-loop turn into one write, made from the
// queue's snapshot when the main loop next serves its tasks; progress alone
// is never a reason to write. An archive that cannot be decoded is set
// aside (DamagedFile) so the queue starts empty without destroying it.
// Main thread.
class TransferQueueArchive {
public:
    static constexpr const char* kRootKey = "TaskInfo";
    using Snapshot = std::function<DictRef()>;

    TransferQueueArchive(std::string suffix, Snapshot snapshot);
    ~TransferQueueArchive();
    TransferQueueArchive(const TransferQueueArchive&) = delete;
    TransferQueueArchive& operator=(const TransferQueueArchive&) = delete;

    // The signed-in user's file; nothing without a user.
    std::optional<std::string> path() const;
    // The archived dictionary; nullptr when there is no file, and also when
    // it cannot be decoded, in which case it has been set aside. Temporary
    // files of writes a killed process left go first.
    DictRef read() const;
    // Writes the snapshot now; whether it was written.
    bool write();
    void scheduleWrite();
    // Sets the user's file aside, for a dictionary whose contents the queue
    // refuses.
    void setAside() const;

    // The records of class Record in the dictionary's list under the key;
    // an empty list when absent, nothing when it holds anything else.
    template <class Record>
    static std::optional<std::vector<std::shared_ptr<Record>>> recordsOf(const Dict& dict, const std::string& key) {
        return TransferRecordFields::recordsIn<Record>(dict.get(key));
    }

private:
    struct Pending {
        bool scheduled = false;
    };

    std::string suffix_;
    Snapshot snapshot_;
    KeyedArchiveFragments fragments_;
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
};

}  // namespace velora::app
