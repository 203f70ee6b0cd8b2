// The share kit's delegate archive read back when a sign-in ends, any bytes
// as the file: a return to the callback that names another request token is
// refused, which ends the sign-in through the kit's own path (the archive
// decoded among the registered classes, here the share screens' sign-in
// receiver, and told the failure operation). Files live in a scratch data
// folder.
#include <cstdint>
#include <string>

#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/sharing/microblog/MbRequest.h"
#include "Classes/sharing/microblog/MbShareKit.h"
#include "Classes/sharing/microblog/MbTokenStore.h"
#include "Classes/sharing/microblog/MicroblogSignInReceiver.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"

using namespace velora::platform;
using namespace velora::app;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("share-kit-delegate");
    UserDefaults::resetStandardUserDefaults();
    MbShareKit::registerDelegateClass<MicroblogSignInReceiver>(MicroblogSignInReceiver::kClassName);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(std::string(MbRequest::kSina), MbShareKit::kTypeKey);
    defaults.setObject(std::string(MicroblogSignInReceiver::kFailureOperation), MbShareKit::kFailureSelectorKey);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Url kOtherReturn =
        *Url::parse(MicroblogSettings::shared().oauthCallback() + "?oauth_token=other&oauth_verifier=123456");
    const std::string path = Paths::documentsDirectory() + "/" + MbShareKit::kDelegateFileName;
    FileManager::defaultManager().writeAtomically(path, Bytes(data, data + size));
    // The pending request token, which the refused return ends.
    MbTokenStore::write(MbTokenStore::kResponseBodyKey, "oauth_token=pending&oauth_token_secret=secret");
    MbShareKit::mainShare().handleOpenURL(kOtherReturn);
    return 0;
}
