#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/stores/ManagedObjectContext.h"
#include "platform/stores/ManagedObjectModel.h"
#include "platform/stores/PersistentStoreCoordinator.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One object store per data model: the SQLite file "<model in lower
// case>.sqlite" in Documents over the model read from the application
// resource "<model>.momd", with one working context per thread.
//
// The main thread's context lives for the process; another thread's lives
// from its first use until the next commit on that thread. A background
// save is merged into the main context by a task on the main run loop, so
// the main thread never waits for a worker. A store file that cannot be
// opened is set aside (DamagedFile) and a fresh one started; a save that
// fails is logged and its changes stay in the main context for the next
// commit (a worker's context is dropped all the same).
//
// Any thread. Managers are created on first use and live for the process.
class CdManagedObjectContextManager : public std::enable_shared_from_this<CdManagedObjectContextManager> {
public:
    static constexpr const char* kMassUpdateNotification = "CdWillMassUpdateNotification";
    // A commit of more pending changes than this is a mass update.
    static constexpr std::size_t kMassUpdateThreshold = 10;
    static constexpr const char* kModelExtension = "momd";
    static constexpr const char* kStoreExtension = ".sqlite";

    static std::shared_ptr<CdManagedObjectContextManager> sharedInstanceWithModelName(const std::string& modelName);

    explicit CdManagedObjectContextManager(std::string modelName);
    CdManagedObjectContextManager(const CdManagedObjectContextManager&) = delete;
    CdManagedObjectContextManager& operator=(const CdManagedObjectContextManager&) = delete;

    const std::string& modelName() const { return modelName_; }
    std::shared_ptr<ManagedObjectContext> managedObjectContextForCurrentThread();
    // Main thread only.
    std::shared_ptr<ManagedObjectContext> managedObjectContextForMainThread();
    // Saves the current thread's context, then drops it unless it is the
    // main one. False when the save failed.
    bool commit();
    std::size_t pendingChangesCount();
    void discardManagedObjectContext();

    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator();
    std::shared_ptr<const ManagedObjectModel> managedObjectModel();
    std::string databaseName() const;
    std::string storePath() const;
    static std::string applicationDocumentsDirectory();
    // Closes and deletes the store file and forgets this manager; the next
    // sharedInstanceWithModelName starts a new one.
    void deleteStore();

private:
    const std::string modelName_;
    std::mutex mutex_;
    std::shared_ptr<ManagedObjectContext> mainContext_;
    std::map<std::thread::id, std::shared_ptr<ManagedObjectContext>> managedObjectContexts_;
    std::shared_ptr<const ManagedObjectModel> managedObjectModel_;
    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator_;

    static std::mutex& instancesMutex();
    static std::map<std::string, std::shared_ptr<CdManagedObjectContextManager>>& sharedInstances();

    std::shared_ptr<const ManagedObjectModel> loadModel();
    std::shared_ptr<PersistentStoreCoordinator> openStore();
    void copyInitialStore(const std::string& path) const;
    std::shared_ptr<ManagedObjectContext> backgroundContext();
    void mocDidSave(const Notification& didSave);
    void mergeIntoMainContext(const Notification& didSave);
};

}  // namespace velora::app
