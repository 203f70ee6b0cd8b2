#include "Classes/session/transfers/TransferQueueArchive.h"

#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/DamagedFile.h"
#include "Classes/session/LocalFileName.h"
#include "Classes/Namespace.h"

namespace velora::app {

TransferQueueArchive::TransferQueueArchive(std::string suffix, Snapshot snapshot)
    : suffix_(std::move(suffix)), snapshot_(std::move(snapshot)) {}

TransferQueueArchive::~TransferQueueArchive() = default;

std::optional<std::string> TransferQueueArchive::path() const {
    const auto user = AppContextManagement::shareAppContextManagement().userID();
    if (!user || user->empty()) return std::nullopt;
    return LocalFileName::pathIn(Paths::documentsDirectory(), user, suffix_);
}

DictRef TransferQueueArchive::read() const {
    const auto file = path();
    if (!file) return nullptr;
    FileManager::defaultManager().removeTemporaryFiles(*file);
    if (!FileManager::defaultManager().fileExists(*file)) return nullptr;
    ErrorRef error;
    DictRef root = KeyedUnarchiver::unarchiveObjectWithFile(*file, kRootKey, &error).dict();
    if (!root) {
        ConsoleLog::write(format("transfer queue archive %@ cannot be read, set aside", *file));
        DamagedFile::setAside(*file);
    }
    return root;
}

bool TransferQueueArchive::write() {
    pending_->scheduled = false;
    const auto file = path();
    if (!file) return false;
    ErrorRef error;
    const bool written = KeyedArchiver::archiveRootObject(Value(snapshot_()), *file, kRootKey, &error, &fragments_);
    if (!written) ConsoleLog::write(format("transfer queue archive %@ not written", *file));
    return written;
}

void TransferQueueArchive::scheduleWrite() {
    if (pending_->scheduled) return;
    pending_->scheduled = true;
    std::weak_ptr<Pending> pending = pending_;
    // Changes made for one user never go into the file of the next.
    RunLoop::main().post([this, pending, user = path()] {
        auto alive = pending.lock();
        if (!alive || !alive->scheduled) return;
        if (path() == user) {
            write();
        } else {
            alive->scheduled = false;
        }
    });
}

void TransferQueueArchive::setAside() const {
    if (const auto file = path()) DamagedFile::setAside(*file);
}

}  // namespace velora::app
