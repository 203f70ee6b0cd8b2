/*
 * Turns account names and avatar addresses into paths below one root folder and does the file work
 * there. The path getters build on each other: the account folder is made first, then the head
 * folder or list file inside it, and a nullopt at an earlier step passes through to the caller. So
 * asking for a path can also create folders and files. The operations that create, write or delete
 * check confinement themselves, since their paths may come directly from a caller.
 */
#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"

#include <filesystem>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/JpegCodec.h"
#include "platform/graphics/PngCodec.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kAvatarFolder = "Head";
constexpr const char* kAvatarCacheFolder = "Head/cache/";
constexpr const char* kPngExtension = ".png";
constexpr double kStoredJpegQuality = 0.0;

FileManager& files() { return FileManager::defaultManager(); }

// The comparison is case-sensitive and looks at the final path, not the temporary one: "a.png" is
// encoded as PNG, while "a.PNG" and a name without an extension become JPEG.
std::optional<Bytes> encodedAvatar(const graphics::Image& picture, const std::string& path) {
    if (std::filesystem::path(path).extension() == kPngExtension) return graphics::PngCodec::encode(picture);
    return graphics::JpegCodec::encode(picture, kStoredJpegQuality);
}

}  // namespace

std::optional<std::string> FileStreame::getUserDirectory(const std::string& account) {
    // Refused here because componentFor would give an empty name a digest, and so a folder of its
    // own.
    if (account.empty()) return std::nullopt;
    return createDirectory(rootDirectory() + "/" + componentFor(account, account));
}

std::optional<std::string> FileStreame::createFile(const std::string& path) {
    if (path.empty() || !isConfined(path)) return std::nullopt;
    // An existing file is handed back untouched, so a cached list survives repeated requests for
    // its path.
    if (files().fileExists(path)) return path;
    if (!PropertyList::writeToFile(Value(Array::make()), path)) return std::nullopt;
    return path;
}

std::optional<std::string> FileStreame::createDirectory(const std::string& path) {
    if (!createDirectoryWithPath(path)) return std::nullopt;
    return path;
}

bool FileStreame::createDirectoryWithPath(const std::string& path) {
    if (path.empty() || !isConfined(path)) return false;
    bool isDirectory = false;
    // Something already there counts as success only if it is a directory; a plain file in its
    // place gives false.
    if (files().fileExists(path, isDirectory)) return isDirectory;
    return files().createDirectory(path, true);
}

bool FileStreame::deleteDirectory(const std::string& path) {
    if (path.empty() || !isConfined(path) || !files().fileExists(path)) return false;
    return files().removeItem(path);
}

std::optional<std::string> FileStreame::getHeadDirectory(const std::string& account) {
    const auto folder = getUserDirectory(account);
    if (!folder) return std::nullopt;
    return createDirectory(*folder + "/" + kHeadFolder);
}

std::string FileStreame::getHeadDirectory() { return rootDirectory() + "/" + kAvatarFolder; }

std::optional<std::string> FileStreame::getHeadName(const std::string& headURL) {
    if (headURL.empty()) return std::nullopt;
    const std::size_t slash = headURL.rfind('/');
    // The whole address is the digest's source, so two addresses that end in "/", and so have an
    // empty last part, still get different names.
    return componentFor(slash == std::string::npos ? headURL : headURL.substr(slash + 1), headURL);
}

std::optional<std::string> FileStreame::getHeadPath(const std::string& account, const std::string& headURL) {
    const auto name = getHeadName(headURL);
    // The name is settled first, so an empty address creates no folder.
    const auto folder = name ? getHeadDirectory(account) : std::nullopt;
    if (!folder) return std::nullopt;
    return *folder + "/" + *name;
}

bool FileStreame::saveHeadToFile(const std::optional<graphics::Image>& picture, const std::string& path) {
    if (!picture || path.empty() || !isConfined(path)) return false;
    if (files().fileExists(path)) files().removeItem(path);
    const std::string cacheFolder = rootDirectory() + "/" + kAvatarCacheFolder;
    if (!createDirectoryWithPath(cacheFolder)) return false;
    // Every save uses this one temporary name, so saves must not overlap. The leftover of an
    // interrupted save is cleared before writing.
    const std::string temporary = cacheFolder + kTemporaryAvatarFile;
    if (files().fileExists(temporary)) files().removeItem(temporary);
    const auto encoded = encodedAvatar(*picture, path);
    if (!encoded || encoded->empty()) return false;
    if (!files().writeAtomically(temporary, *encoded)) {
        files().removeItem(temporary);
        return false;
    }
    return files().moveItem(temporary, path);
}

std::optional<std::string> FileStreame::getMutualFriendPath(const std::string& account) {
    return listPath(account, kMutualFriendFile);
}

std::optional<std::string> FileStreame::getIntimateFriendPath(const std::string& account) {
    return listPath(account, kIntimateFriendFile);
}

std::optional<std::string> FileStreame::getTopicPath(const std::string& account) { return listPath(account, kTopicFile); }

std::string FileStreame::rootDirectory() { return Paths::documentsDirectory() + "/" + kRootFolder; }

std::string FileStreame::componentFor(const std::string& name, const std::string& sourceText) {
    // The explicit length 2 keeps the NUL in the set; read as a plain C string it would end after
    // the slash. A name such as ".." or "a/b" fails the test and becomes 32 hex digits.
    const bool single = !name.empty() && name != "." && name != ".." &&
                        name.find_first_of(std::string_view("/\0", 2)) == std::string::npos;
    if (single) return name;
    return crypto::Hex::encode(crypto::Digest::md5(crypto::Digest::bytesOf(sourceText)), crypto::Hex::Case::Lower);
}

bool FileStreame::isConfined(const std::string& path) { return FileManager::isInside(rootDirectory(), path); }

std::optional<std::string> FileStreame::listPath(const std::string& account, const char* fileName) {
    const auto folder = getUserDirectory(account);
    if (!folder) return std::nullopt;
    return createFile(*folder + "/" + fileName);
}

}  // namespace velora::app
