#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/KeyedArchiveFragments.h"
#include "Classes/session/transfers/TransferQueueChanges.h"
#include "Classes/session/transfers/TransferQueueJournal.h"
#include "Classes/session/transfers/TransferQueueState.h"
#include "Classes/session/transfers/TransferRecordFields.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The per-user file of a transfer queue: "<user id><suffix>" in Documents
// (the name made safe by LocalFileName), a keyed archive whose root, under
// "TaskInfo", is the queue's dictionary, with beside it the journal of the
// changes made since it was last written whole (TransferQueueJournal).
//
// recordChange() puts what changed in the queue's snapshot into the journal
// at once: the change is in the file system when the call returns, so a
// program that ends, or is killed, right after loses none of it, and it
// costs what the change is (TransferQueueChanges), not what the queue
// holds. The queue's first change after read() is a change of the records
// read; but when read() had to apply a journal a process left behind, or
// found no archive, and when a change makes the journal outgrow the archive,
// the archive is written whole instead. write() writes it whole, atomically
// and durably, and starts a fresh journal. makeDurable() makes a record's
// last change durable against a power cut as well.
//
// A queue's state only ever goes into the file it was read from (or, for a
// queue that never read one, the file of its first write): changes made
// for one user never reach the file of the next. An archive that cannot be
// decoded is set aside (DamagedFile) and its journal dropped, so the queue
// starts empty without destroying it. A write that fails is logged with its
// reason once, until a write succeeds again. Without a signed-in user
// nothing is read or written. Main thread.
class TransferQueueArchive {
public:
    static constexpr const char* kRootKey = "TaskInfo";
    // Below this size the journal is never written whole into the archive.
    static constexpr std::uint64_t kJournalFloor = 256 * 1024;
    using Snapshot = std::function<TransferQueueState()>;

    TransferQueueArchive(std::string suffix, Snapshot snapshot);
    ~TransferQueueArchive();
    TransferQueueArchive(const TransferQueueArchive&) = delete;
    TransferQueueArchive& operator=(const TransferQueueArchive&) = delete;

    // The signed-in user's file; nothing without a user.
    std::optional<std::string> path() const;
    // The archived dictionary with the journal's changes; nullptr when there
    // is no file, and also when it cannot be decoded, in which case it has
    // been set aside. Temporary files of writes a killed process left go
    // first. The queue is to take the dictionary's records as they are.
    DictRef read();
    // Writes the snapshot whole now; whether it was written.
    bool write();
    // Records the snapshot's changes since the last record or write; with
    // `whole`, writes the archive whole instead when anything changed.
    void recordChange(bool whole = false);
    // Records the changes, then makes the last change of the record (one of
    // the snapshot's) durable; whether it is.
    bool makeDurable(const Object& record);
    // Sets the user's file aside, for a dictionary whose contents the queue
    // refuses.
    void setAside();

    // The records of class Record in the dictionary's list under the key;
    // an empty list when absent, nothing when it holds anything else.
    template <class Record>
    static std::optional<std::vector<std::shared_ptr<Record>>> recordsOf(const Dict& dict, const std::string& key) {
        return TransferRecordFields::recordsIn<Record>(dict.get(key));
    }

private:
    // The changes since the owner's file was last written whole.
    struct Journaled {
        explicit Journaled(const std::string& file) : journal(file) {}
        TransferQueueChanges changes;
        TransferQueueJournal journal;
        std::uint64_t archiveSize = 0;
        // Changes of the journal that are durable.
        std::uint64_t durable = 0;
    };

    // The user whose file the queue's state goes into.
    struct Owner {
        std::string user;
        std::string file;
    };

    std::string suffix_;
    Snapshot snapshot_;
    KeyedArchiveFragments fragments_;
    std::optional<Owner> owner_;
    std::unique_ptr<Journaled> journaled_;
    // The last write failed; the log has said why.
    bool writeFailing_ = false;

    static std::optional<std::string> signedInUser();
    // Makes the signed-in user, if any, the owner.
    void takeOwnership();
    // The signed-in user's file when the queue's state belongs there.
    std::optional<std::string> ownFile();
    // A fresh journal after the archive `file` holds, whose state is `state`.
    void startJournal(const std::string& file, std::string_view archive, const Dict& state);
};

}  // namespace velora::app
