#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The key that seals the keychain's item data, kept apart from the store in
// a file of its own ("Keychain.key" beside "Keychain.sqlite") that only the
// user may read. It is made once, atomically, and never replaced, so that
// connections opening a new keychain at once agree on one key. A key file of
// the wrong size is set aside as "<file>.damaged", saying so on the console,
// and a new key made: the items sealed under the old one can then no longer
// be read. Any thread.
class KeychainKey {
public:
    static std::string pathFor(const std::string& storePath);
    // Nothing when the key can be neither read nor made.
    static std::optional<Bytes> load(const std::string& path);
};

}  // namespace velora::platform::stores
