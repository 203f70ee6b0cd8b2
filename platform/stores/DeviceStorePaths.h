#pragma once

#include <string>

#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// Where the device's own stores live, below the data folder (Paths): the
// folder "Device" holds the address book, the keychain and the photo
// library's index; the photo library itself is the folder named by
// $VELORA_PICTURES_DIR, else "Pictures". Each getter creates its folder when
// missing, readable by the user only (a folder that cannot be created is
// returned all the same; the store then fails to open). Thread-safe.
class DeviceStorePaths {
public:
    static constexpr const char* kPicturesVariable = "VELORA_PICTURES_DIR";

    static std::string deviceDirectory();
    static std::string picturesDirectory();
    static std::string addressBookPath();
    static std::string keychainPath();
    static std::string photoIndexPath();
};

}  // namespace velora::platform::stores
