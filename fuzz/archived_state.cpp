// What the program kept on disk and reads back, any bytes in the file. The
// first byte picks the file:
//   0: a load the caching URL protocol kept (its reply and redirection, as
//      archived URL responses and requests);
//   1: the download cache's headers of a reply, weighed for being current
//      and answering a request that prefers the cache (its body is a small
//      file beside them);
//   2: the credential store file, read for a server's and a proxy's saved
//      credentials;
//   3: an archived session-store record, stored and looked up as a server's
//      and a proxy's credentials;
//   4: the cached cloud folder tree (in its compact form or as the keyed
//      archive it was stored as before);
//   5: the play list of local music;
//   6: the signed-in user's contact log (a property list) and picture list.
// Files live in a scratch data folder; nothing reaches the network
// (LoopbackOnly).
#include <cstdint>
#include <filesystem>
#include <string>

#include "Classes/cloudtree/CloudFoldModel.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "Classes/session/core/LocalFileName.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLCredentialStorage.h"
#include "transport/TxDownloadCache.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxSavedCredentials.h"
#include "transport/TxSessionStore.h"
#include "transport/WvCachedData.h"
#include "transport/WvCachingURLProtocol.h"

using namespace velora::platform;
using namespace velora::platform::net;
using namespace velora::transport;
using namespace velora::app;

namespace {

constexpr const char* kAccount = "13800000000";
const Url kAddress = *Url::parse("http://127.0.0.1:1/kept/page.html?x=1");

void write(const std::string& path, const Bytes& bytes) { FileManager::defaultManager().writeAtomically(path, bytes); }

void readCachingProtocolLoad(const Bytes& bytes) {
    const std::string path = WvCachingURLProtocol::cachePathForRequest(URLRequest(kAddress));
    write(path, bytes);
    const auto kept = KeyedUnarchiver::unarchiveObjectWithFile(path).objectAs<WvCachedData>();
    if (!kept) return;
    kept->response()->mimeType();
    kept->response()->expectedContentLength();
    kept->response()->valueForHTTPHeaderField("Location");
    if (kept->redirectRequest()) kept->redirectRequest()->url().absoluteString();
}

void answerFromDownloadCache(const Bytes& bytes) {
    static const auto cache = [] {
        auto made = std::make_shared<TxDownloadCache>();
        made->setStoragePath(Paths::cachesDirectory() + "/" + TxDownloadCache::kSharedCacheDirectory);
        return made;
    }();
    auto request = TxHTTPRequest::requestWithURLUsingCache(kAddress, cache, CachePolicyPreferCache);
    write(*cache->pathToStoreCachedResponseHeadersForRequest(*request), bytes);
    write(*cache->pathToStoreCachedResponseDataForRequest(*request), Bytes{'k', 'e', 'p', 't'});
    cache->isCachedDataCurrentForRequest(*request);
    request->setTimeOutSeconds(2);
    request->startSynchronous();
    request->responseStatusCode();
    request->responseData();
}

void readCredentialStore(const Bytes& bytes) {
    write(Paths::libraryDirectory() + "/" + URLCredentialStorage::kStoreFileName, bytes);
    TxSavedCredentials::forHost("files.example", 443, "https", "cloud");
    TxSavedCredentials::forProxy("proxy.example", 3128, "");
}

void lookUpSessionRecord(const Bytes& bytes) {
    const DictRef record = KeyedUnarchiver::unarchiveObjectWithData(bytes, KeyedArchiver::kDefaultRootKey).dict();
    if (!record) return;
    TxSessionStore::storeAuthenticationCredentialsInSessionStore(record);
    TxSessionStore::storeProxyAuthenticationCredentialsInSessionStore(record);
    if (auto found = TxSessionStore::findSessionAuthenticationCredentials(kAddress, "cloud", "", "")) {
        TxSavedCredentials::credentialFrom(found->get(TxSessionStore::kCredentialsKey).dict());
    }
    TxSessionStore::findSessionProxyAuthenticationCredentials("127.0.0.1", 1);
    if (const DictRef credentials = record->get(TxSessionStore::kCredentialsKey).dict()) {
        TxSessionStore::removeProxyAuthenticationCredentialsFromSessionStore(credentials);
    }
    TxSessionStore::clearSession();
}

void readCloudTree(const Bytes& bytes) {
    const std::string path = *CloudModelControl::archivePath();
    FileManager::defaultManager().createDirectory(std::filesystem::path(path).parent_path().string(), true);
    write(path, bytes);
    CloudModelControl store;
    if (!store.readLocalDropBox()) return;
    store.getFoldModelByFoldPath("/" + store.getDropBox()->foldIDString());
}

void readPlayList(const Bytes& bytes) {
    write(Paths::documentsDirectory() + "/" + Common::kMusicListFile, bytes);
    const ArrayRef list = Common::sharedManager().getLocalMusicList();
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (auto entry = PlayListMusicModel::entryAt(*list, i)) entry->musicSizeBytes();
    }
    PlayListMusicModel::isEixtMode(*list, "song.mp3");
}

void readUserLists(const Bytes& bytes) {
    // The user's contact log "<user>.out" and picture list "<user>a.out".
    write(*LocalFileName::pathIn(Paths::documentsDirectory(), std::string(kAccount), ".out"), bytes);
    write(*LocalFileName::pathIn(Paths::documentsDirectory(), std::string(kAccount), "a.out"), bytes);
    Common::sharedManager().readContactLog();
    Common::sharedManager().readPic();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("archived-state");
    AppContextManagement::shareAppContextManagement().setUserID(std::string(kAccount));
    UserDefaults::standardUserDefaults().setObject(kAccount, Common::kUserNameKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Bytes bytes(data + 1, data + size);
    switch (data[0] % 7) {
    case 0: readCachingProtocolLoad(bytes); break;
    case 1: answerFromDownloadCache(bytes); break;
    case 2: readCredentialStore(bytes); break;
    case 3: lookUpSessionRecord(bytes); break;
    case 4: readCloudTree(bytes); break;
    case 5: readPlayList(bytes); break;
    case 6: readUserLists(bytes); break;
    }
    return 0;
}
