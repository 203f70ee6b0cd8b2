/*
 * Keeps a transfer queue's state on disk as a whole archive plus a journal of later changes.
 * read() fixes the owner, decodes the archive and replays the journal over it; recordChange() then
 * appends to the journal or falls back to write(). A null journaled_ is the signal for that
 * fallback: there is no journal that matches the archive, so the next change has to write
 * everything. ownFile() stands before both ways of writing and stops them when the signed-in user
 * is not the owner.
 */
#include "Classes/session/transfers/TransferQueueArchive.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/core/LocalFileName.h"
#include "Classes/Namespace.h"

namespace velora::app {

TransferQueueArchive::TransferQueueArchive(std::string suffix, Snapshot snapshot)
    : suffix_(std::move(suffix)), snapshot_(std::move(snapshot)) {}

TransferQueueArchive::~TransferQueueArchive() = default;

// An empty user id counts as nobody signed in, so no file is ever named by the suffix alone.
std::optional<std::string> TransferQueueArchive::signedInUser() {
    const auto user = AppContextManagement::shareAppContextManagement().userID();
    if (!user || user->empty()) return std::nullopt;
    return user;
}

std::optional<std::string> TransferQueueArchive::path() const {
    const auto user = signedInUser();
    if (!user) return std::nullopt;
    return LocalFileName::pathIn(Paths::documentsDirectory(), user, suffix_);
}

void TransferQueueArchive::takeOwnership() {
    // Cleared first, so that without a signed-in user the previous owner does not linger.
    owner_.reset();
    const auto user = signedInUser();
    if (!user) return;
    owner_ = Owner{*user, *path()};
}

// The user settles it: working out the path makes its folders again, and a
// queue records several changes a file.
std::optional<std::string> TransferQueueArchive::ownFile() {
    const auto user = signedInUser();
    if (!user) return std::nullopt;
    if (!owner_) takeOwnership();
    // If the state was read for user A and B is now signed in, this yields nothing until read()
    // makes B the owner.
    if (owner_->user != *user) return std::nullopt;
    return owner_->file;
}

DictRef TransferQueueArchive::read() {
    journaled_.reset();
    takeOwnership();
    if (!owner_) return nullptr;
    const std::string& file = owner_->file;
    FileManager::defaultManager().removeTemporaryFiles(file);
    const auto bytes = FileManager::defaultManager().contentsAtPath(file);
    if (!bytes) return nullptr;
    DictRef root = KeyedUnarchiver::unarchiveObjectWithData(*bytes, kRootKey).dict();
    if (!root) {
        ConsoleLog::write(format("transfer queue archive %@ cannot be read, set aside", file));
        setAside();
        return nullptr;
    }
    const std::string_view archive(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    const std::vector<Value> journal = TransferQueueJournal::read(file, archive);
    for (const Value& change : journal) {
        const ArrayRef changes = change.array();
        if (!changes || !TransferQueueChanges::apply(*root, *changes)) {
            ConsoleLog::write(format("the journal of %@ does not fit its archive from here on, left out", file));
            // Later changes build on this one, so replay stops here and keeps what was applied
            // before it.
            break;
        }
    }
    // The queue takes these very records: what it changes next is a change
    // of the archive as read, unless a journal had to be applied to it.
    if (journal.empty()) startJournal(file, archive, *root);
    return root;
}

bool TransferQueueArchive::write() {
    const auto file = ownFile();
    if (!file) return false;
    // One snapshot serves both as the archive's content and as the baseline for later changes, so
    // the two cannot differ.
    const DictRef state = snapshot_().dictionary();
    const auto text = KeyedArchiver::archivedTextWithRootObject(Value(state), kRootKey, nullptr, &fragments_);
    ErrorRef error;
    // Made again here, should the folder have gone since the queue took its file.
    FileManager::defaultManager().createDirectory(std::filesystem::path(*file).parent_path().string(), true);
    if (!text || !FileManager::defaultManager().writeAtomically(*file, *text, &error)) {
        // A full disk fails every change: said once, until a write succeeds.
        if (!writeFailing_) {
            const std::string reason = error ? error->localizedDescription() : "it cannot be encoded";
            ConsoleLog::write(format("transfer queue archive %@ not written: %@", *file, reason));
        }
        writeFailing_ = true;
        // With the journal dropped, the next recordChange() tries the whole write again.
        journaled_.reset();
        return false;
    }
    writeFailing_ = false;
    startJournal(*file, *text, *state);
    return true;
}

void TransferQueueArchive::startJournal(const std::string& file, std::string_view archive, const Dict& state) {
    journaled_ = std::make_unique<Journaled>(file);
    journaled_->journal.begin(archive);
    journaled_->changes.reset(state);
    journaled_->archiveSize = archive.size();
}

void TransferQueueArchive::recordChange(bool whole) {
    if (!ownFile()) return;
    if (!journaled_) {
        write();
        return;
    }
    TransferQueueJournal& journal = journaled_->journal;
    // The changes are tagged with the number they will have once appended: with 3 in the journal,
    // these become change 4. makeDurable() compares that number with the durable count.
    const ArrayRef changes = journaled_->changes.take(snapshot_(), journal.count() + 1);
    if (changes->empty()) return;
    // The size is checked after the append. An archive of 100000 bytes allows a journal of 262144
    // bytes, the floor; one of 1000000 bytes allows 1000000. With `whole` nothing is appended.
    if (whole || !journal.append(Value(changes)) || journal.size() > std::max(kJournalFloor, journaled_->archiveSize)) {
        // This can replace or drop journaled_, so the `journal` reference must not be used
        // afterwards.
        write();
    }
}

bool TransferQueueArchive::makeDurable(const Object& record) {
    recordChange();
    // Still null when the whole write has just failed or no file was ever owned.
    if (!journaled_) return false;
    const auto change = journaled_->changes.changeOf(record);
    if (!change || *change <= journaled_->durable) return true;
    if (!journaled_->journal.sync()) return false;
    // One sync covers the whole journal. With 4 changes in it, durable becomes 4, and a call for
    // another record last changed in 2 returns without syncing.
    journaled_->durable = journaled_->journal.count();
    return true;
}

void TransferQueueArchive::setAside() {
    journaled_.reset();
    const auto file = path();
    if (!file) return;
    DamagedFile::setAside(*file);
    // The journal's changes apply only to the archive just set aside and must not be replayed over
    // its successor.
    TransferQueueJournal::remove(*file);
}

}  // namespace velora::app
