/*
 * Finds or creates the symmetric key file that lies beside a store. Loading goes through up to
 * three steps: it accepts a stored key of the right size, otherwise writes a fresh random one, and
 * if another connection wrote one in the meantime, takes that.
 */
#include "platform/stores/KeychainKey.h"

#include <cerrno>
#include <filesystem>

#include "platform/crypto/AesGcm.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

namespace {

constexpr const char* kKeyExtension = ".key";
constexpr const char* kDamagedKey = "The keychain key %@ is damaged: it is kept as %@ and a new key takes its "
                                    "place; the items sealed under the old one can no longer be read.";

bool isKey(const std::optional<Bytes>& bytes) { return bytes && bytes->size() == crypto::AesGcm::kKeySize; }

}  // namespace

std::string KeychainKey::pathFor(const std::string& storePath) {
    return std::filesystem::path(storePath).replace_extension(kKeyExtension).string();
}

std::optional<Bytes> KeychainKey::load(const std::string& path) {
    const FileManager& files = FileManager::defaultManager();
    std::optional<Bytes> stored = files.contentsAtPath(path);
    if (isKey(stored)) return stored;
    if (stored) DamagedFile::setAside(path, kDamagedKey);
    Bytes key = crypto::SecureRandom::bytes(crypto::AesGcm::kKeySize);
    ErrorRef error;
    if (files.createPrivately(path, key, &error)) return key;
    // Another connection made it first.
    if (error && error->code() == EEXIST) stored = files.contentsAtPath(path);
    // The size is tested again because stored may still hold the wrong-sized bytes read at the
    // start, when creation failed for another reason; those must not be handed out as a key.
    return isKey(stored) ? stored : std::nullopt;
}

}  // namespace velora::platform::stores
