// The program's own binary and text stores, any bytes in the file. The first
// byte picks the file:
//   0: the device keychain (SQLite), read through the token helpers of the
//      microblog kit and the share kit as well as by a query for every item;
//   1: the object store of photos and sync tasks (SQLite), its rows fetched
//      as the application's records;
//   2: an object store's model (a property list of entities);
//   3: a PEM file of a certificate.
// Files live in a scratch data folder.
#include <cstdint>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/KeychainUtils.h"
#include "Classes/session/store/CdManagedObjectContextManager.h"
#include "Classes/session/store/Document.h"
#include "Classes/session/store/SynchTask.h"
#include "Classes/sharing/microblog/MbTokenStore.h"
#include "Classes/SDK/MicroblogSettings.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/net/SecCertificate.h"
#include "platform/stores/DeviceStorePaths.h"
#include "platform/stores/Keychain.h"
#include "platform/stores/ManagedObject.h"
#include "platform/stores/ManagedObjectContext.h"
#include "platform/stores/ManagedObjectModel.h"
#include "platform/ui/ResourceBundle.h"

using namespace velora::platform;
using namespace velora::platform::stores;
using namespace velora::app;

namespace {

void write(const std::string& path, const Bytes& bytes) { FileManager::defaultManager().writeAtomically(path, bytes); }

// A database file in place of the last one, without the journals SQLite
// kept beside the last.
void writeDatabase(const std::string& path, const Bytes& bytes) {
    for (const char* journal : {"-journal", "-wal", "-shm"}) FileManager::defaultManager().removeItem(path + journal);
    write(path, bytes);
}

void readKeychain(const Bytes& bytes) {
    writeDatabase(DeviceStorePaths::keychainPath(), bytes);
    Value items;
    Keychain(DeviceStorePaths::keychainPath())
        .copyMatching(Dict{{Keychain::kClass, Keychain::kClassGenericPassword},
                           {Keychain::kReturnData, true},
                           {Keychain::kReturnAttributes, true},
                           {Keychain::kMatchLimit, Keychain::kMatchLimitAll}},
                      &items);
    KeychainUtils::getPasswordForUsername(std::string("user"), std::string(MicroblogSettings::kKeychainService));
    MbTokenStore::read(MbTokenStore::kVerifierKey);
    MbTokenStore::read(MbTokenStore::tokenKey("sina"));
}

template <class Record>
void fetchAll(ManagedObjectContext& context, const std::string& sortKey) {
    const auto model = context.coordinator().model().entity(Record::entityName());
    const auto objects = context.executeFetch(FetchRequest{Record::entityName(), std::nullopt, sortKey});
    if (!objects || !model) return;
    for (const auto& object : *objects) {
        for (const auto& attribute : model->attributes) object->value(attribute);
    }
}

void readObjectStore(const Bytes& bytes) {
    auto manager = std::make_shared<CdManagedObjectContextManager>(Document::modelName());
    writeDatabase(manager->storePath(), bytes);
    auto context = manager->managedObjectContextForCurrentThread();
    fetchAll<Document>(*context, DocumentEntity::kContentIDKey);
    fetchAll<SynchTask>(*context, "newSyncToken");
    manager->discardManagedObjectContext();
}

void readModel(const Bytes& bytes) {
    const std::string path = Paths::temporaryDirectory() + "/model.momd";
    write(path, bytes);
    ManagedObjectModel::modelWithContentsOfFile("Model", path);
}

void readCertificate(const Bytes& bytes) {
    const std::string path = Paths::temporaryDirectory() + "/client.pem";
    write(path, bytes);
    velora::platform::net::SecCertificate::fromPEMFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("stored-files");
    velora::platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    switch (data[0] % 4) {
    case 0: readKeychain(bytes); break;
    case 1: readObjectStore(bytes); break;
    case 2: readModel(bytes); break;
    case 3: readCertificate(bytes); break;
    }
    return 0;
}
