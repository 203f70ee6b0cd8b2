// The share kit's delegate archive read back when a sign-in ends, any bytes
// as the file: decoded as the share screens' sign-in receiver, the class
// they register, and told the outcome. Files live in a scratch
// data folder.
#include <cstdint>
#include <string>

#include "Classes/sharing/MbShareKit.h"
#include "Classes/sharing/MicroblogSignInReceiver.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/Paths.h"

using namespace velora::platform;
using namespace velora::app;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("share-kit-delegate");
    MbShareKit::registerDelegateClass<MicroblogSignInReceiver>(MicroblogSignInReceiver::kClassName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = Paths::documentsDirectory() + "/" + MbShareKit::kDelegateFileName;
    FileManager::defaultManager().writeAtomically(path, Bytes(data, data + size));
    const auto delegate =
        KeyedUnarchiver::unarchiveObjectOfClassesWithFile({MicroblogSignInReceiver::kClassName}, path)
            .objectAs<MbShareKitDelegate>();
    if (delegate) delegate->performOperation(MicroblogSignInReceiver::kFailureOperation, Value());
    return 0;
}
