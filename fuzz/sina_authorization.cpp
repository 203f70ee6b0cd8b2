// The Sina sign-in read back from the keychain, any bytes as the kept item:
// read as a property list and given to a client when it holds a token, an
// expiry and a user id. The keychain lives in a scratch data folder.
#include <cstdint>
#include <memory>
#include <string>

#include "Classes/sharing/microblog/MbTokenStore.h"
#include "Classes/sharing/sina/SinaAuthorizationStore.h"
#include "Classes/sharing/sina/SinaMicroblog.h"
#include "fuzz/ScratchDataFolder.h"

using namespace velora::app;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("sina-authorization");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MbTokenStore::write(SinaAuthorizationStore::itemName(), std::string(reinterpret_cast<const char*>(data), size));
    const auto client = std::make_shared<SinaMicroblog>("key", "secret", "http://127.0.0.1/mb/site",
                                                        std::weak_ptr<SinaMicroblogDelegate>());
    SinaAuthorizationStore::restore(*client);
    if (client->accessToken()) SinaAuthorizationStore::store(*client);
    return 0;
}
