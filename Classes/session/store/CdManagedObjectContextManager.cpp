/*
 * Opens one SQLite store per data model and hands each thread its own working context over it. The
 * model, coordinator and contexts are built on first request and cached under mutex_, while a
 * separate mutex guards the table of managers, and no path holds both at once. A commit saves the
 * calling thread's context; a worker's save is announced by notification, carried to the main run
 * loop and merged into the main context, after which the worker's context is dropped. Deleting the
 * store empties the caches, so a later request builds everything anew.
 */
#include "Classes/session/store/CdManagedObjectContextManager.h"

#include "platform/foundation/Array.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ResourceBundle.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kUnresolvedError = "Unresolved error %@, %@";
// SQLite's companions of a store file in write-ahead mode.
constexpr const char* kStoreCompanions[] = {"-wal", "-shm"};

// A null error is still logged, with "(null)" as its description and an empty value for the
// details.
void logUnresolved(const ErrorRef& error) {
    const Value details = error && error->userInfo() ? Value(error->userInfo()) : Value();
    ConsoleLog::write(format(kUnresolvedError, error ? error->description() : std::string("(null)"), details));
}

}  // namespace

std::mutex& CdManagedObjectContextManager::instancesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::shared_ptr<CdManagedObjectContextManager>>& CdManagedObjectContextManager::sharedInstances() {
    // Allocated once and never destroyed, so the managers stay usable while other statics are torn
    // down at exit.
    static auto* instances = new std::map<std::string, std::shared_ptr<CdManagedObjectContextManager>>();
    return *instances;
}

std::shared_ptr<CdManagedObjectContextManager> CdManagedObjectContextManager::sharedInstanceWithModelName(
    const std::string& modelName) {
    std::lock_guard lock(instancesMutex());
    // Indexing inserts an empty slot for a new name, and the lock covers both lookup and creation,
    // so two threads asking together get the same manager.
    auto& manager = sharedInstances()[modelName];
    if (!manager) manager = std::make_shared<CdManagedObjectContextManager>(modelName);
    return manager;
}

CdManagedObjectContextManager::CdManagedObjectContextManager(std::string modelName)
    : modelName_(std::move(modelName)) {}

std::string CdManagedObjectContextManager::applicationDocumentsDirectory() { return Paths::documentsDirectory(); }

std::string CdManagedObjectContextManager::databaseName() const {
    // Model "QuindlePlanCoreData" gives "quindleplancoredata.sqlite".
    return Text::lowercase(modelName_) + kStoreExtension;
}

std::string CdManagedObjectContextManager::storePath() const {
    return applicationDocumentsDirectory() + "/" + databaseName();
}

std::shared_ptr<const ManagedObjectModel> CdManagedObjectContextManager::managedObjectModel() {
    std::lock_guard lock(mutex_);
    if (!managedObjectModel_) managedObjectModel_ = loadModel();
    return managedObjectModel_;
}

// Takes no lock itself: callers hold mutex_. The empty model returned on failure is cached like a
// real one, so the resource is not looked up again until deleteStore resets it.
std::shared_ptr<const ManagedObjectModel> CdManagedObjectContextManager::loadModel() {
    const auto path = ResourceBundle::mainBundle().pathForResource(modelName_, kModelExtension);
    auto model = path ? ManagedObjectModel::modelWithContentsOfFile(modelName_, *path) : nullptr;
    if (model) return model;
    // Without its model the store holds nothing: every fetch and save fails.
    ConsoleLog::write("no readable model " + modelName_ + "." + kModelExtension + " among the resources");
    return std::make_shared<ManagedObjectModel>(modelName_);
}

std::shared_ptr<PersistentStoreCoordinator> CdManagedObjectContextManager::persistentStoreCoordinator() {
    std::lock_guard lock(mutex_);
    if (!persistentStoreCoordinator_) persistentStoreCoordinator_ = openStore();
    return persistentStoreCoordinator_;
}

void CdManagedObjectContextManager::copyInitialStore(const std::string& path) const {
    const FileManager& files = FileManager::defaultManager();
    // An existing store is never overwritten; the copy bundled with the application only seeds a
    // first start.
    if (files.fileExists(path)) return;
    const auto initial = ResourceBundle::mainBundle().pathForResource(databaseName(), "");
    if (initial) files.copyItem(*initial, path);
}

std::shared_ptr<PersistentStoreCoordinator> CdManagedObjectContextManager::openStore() {
    const std::string path = storePath();
    copyInitialStore(path);
    // Runs with mutex_ held by persistentStoreCoordinator(), so it repeats the check here: calling
    // managedObjectModel() would lock the same non-recursive mutex twice.
    if (!managedObjectModel_) managedObjectModel_ = loadModel();
    auto coordinator = std::make_shared<PersistentStoreCoordinator>(managedObjectModel_);
    // A damaged store is set aside and a fresh one started: the records only
    // spare uploads that were made already, so a fresh store costs at most a
    // second upload, where a missing one would stop the backup.
    ErrorRef error;
    if (!coordinator->addSQLiteStore(path, true, &error)) logUnresolved(error);
    return coordinator;
}

std::shared_ptr<ManagedObjectContext> CdManagedObjectContextManager::managedObjectContextForMainThread() {
    // Fetched before the lock below, because persistentStoreCoordinator() takes mutex_ itself.
    auto coordinator = persistentStoreCoordinator();
    std::lock_guard lock(mutex_);
    if (!mainContext_) mainContext_ = std::make_shared<ManagedObjectContext>(coordinator);
    return mainContext_;
}

std::shared_ptr<ManagedObjectContext> CdManagedObjectContextManager::managedObjectContextForCurrentThread() {
    return RunLoop::isMainThread() ? managedObjectContextForMainThread() : backgroundContext();
}

std::shared_ptr<ManagedObjectContext> CdManagedObjectContextManager::backgroundContext() {
    auto coordinator = persistentStoreCoordinator();
    std::lock_guard lock(mutex_);
    // The reference points into the map, so the assignment below fills this thread's slot
    // directly; the lock must last until then.
    auto& context = managedObjectContexts_[std::this_thread::get_id()];
    if (context) return context;
    context = std::make_shared<ManagedObjectContext>(coordinator);
    // The observer holds the manager weakly, so a registered callback does not keep it alive. This
    // needs a manager owned by a shared_ptr, as sharedInstanceWithModelName makes it; otherwise
    // the pointer is empty and no save is merged.
    std::weak_ptr<CdManagedObjectContextManager> weakSelf = weak_from_this();
    NotificationCenter::defaultCenter().addObserver(
        context.get(), ManagedObjectContext::kDidSaveNotification, context.get(),
        [weakSelf](const Notification& didSave) {
            if (auto self = weakSelf.lock()) self->mocDidSave(didSave);
        });
    return context;
}

// Asking on a thread that has no context yet creates one.
std::size_t CdManagedObjectContextManager::pendingChangesCount() {
    return managedObjectContextForCurrentThread()->pendingChangesCount();
}

bool CdManagedObjectContextManager::commit() {
    auto context = managedObjectContextForCurrentThread();
    // Strictly more than the threshold of 10: 10 pending changes post nothing, 11 do. The
    // notification goes out before the save, so observers hear of it in advance.
    if (context->pendingChangesCount() > kMassUpdateThreshold)
        NotificationCenter::defaultCenter().post(kMassUpdateNotification);
    ErrorRef error;
    const bool saved = context->save(&error);
    if (!saved) logUnresolved(error);
    // Must follow the save, since dropping the context also removes the observer that passes the
    // save on to the main context.
    discardManagedObjectContext();
    return saved;
}

void CdManagedObjectContextManager::discardManagedObjectContext() {
    if (RunLoop::isMainThread()) return;
    std::shared_ptr<ManagedObjectContext> context;
    {
        std::lock_guard lock(mutex_);
        auto found = managedObjectContexts_.find(std::this_thread::get_id());
        if (found == managedObjectContexts_.end()) return;
        // Moved to a local so that the context outlives its map entry: its address identifies the
        // observer removed below, after mutex_ is released.
        context = std::move(found->second);
        managedObjectContexts_.erase(found);
    }
    NotificationCenter::defaultCenter().removeObserver(context.get());
}

// Called on the thread that saved, normally a worker, so the merge is posted to the main run loop.
void CdManagedObjectContextManager::mocDidSave(const Notification& didSave) {
    if (RunLoop::isMainThread()) {
        mergeIntoMainContext(didSave);
        return;
    }
    // The saving context may be gone by then: the merge needs only the
    // notification's copies, and the sender is never dereferenced.
    std::weak_ptr<CdManagedObjectContextManager> weakSelf = weak_from_this();
    RunLoop::main().post([weakSelf, didSave] {
        if (auto self = weakSelf.lock()) self->mergeIntoMainContext(didSave);
    });
}

void CdManagedObjectContextManager::mergeIntoMainContext(const Notification& didSave) {
    auto main = managedObjectContextForMainThread();
    if (didSave.userInfo) {
        if (ArrayRef updated = didSave.userInfo->get(ManagedObjectContext::kUpdatedObjectsKey).array())
            for (const Value& value : *updated)
                if (auto saved = value.objectAs<ManagedObject>()) main->objectWithID(saved->objectID());
    }
    main->mergeChanges(didSave);
}

// Records and contexts obtained earlier must not be used afterwards.
void CdManagedObjectContextManager::deleteStore() {
    std::shared_ptr<PersistentStoreCoordinator> coordinator;
    std::map<std::thread::id, std::shared_ptr<ManagedObjectContext>> contexts;
    {
        std::lock_guard lock(mutex_);
        coordinator = std::move(persistentStoreCoordinator_);
        contexts = std::move(managedObjectContexts_);
        // A moved-from map is only guaranteed to be valid, not empty, hence the explicit clear.
        managedObjectContexts_.clear();
        mainContext_.reset();
        managedObjectModel_.reset();
    }
    for (const auto& [thread, context] : contexts) NotificationCenter::defaultCenter().removeObserver(context.get());
    // An open store names its own file; without one, the path is derived from the model name.
    const std::string path = coordinator && coordinator->hasStore() ? coordinator->storePath() : storePath();
    // The store is closed before its files are deleted.
    if (coordinator) coordinator->removeStore();
    const FileManager& files = FileManager::defaultManager();
    files.removeItem(path);
    // For "a.sqlite" these are "a.sqlite-wal" and "a.sqlite-shm"; left behind, they could be
    // applied to a new store of the same name.
    for (const char* companion : kStoreCompanions) files.removeItem(path + companion);
    std::lock_guard lock(instancesMutex());
    auto found = sharedInstances().find(modelName_);
    // The identity check keeps a manager that is not the registered one from evicting another
    // under the same name.
    if (found != sharedInstances().end() && found->second.get() == this) sharedInstances().erase(found);
}

}  // namespace velora::app
