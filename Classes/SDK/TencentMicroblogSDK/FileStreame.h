#pragma once

#include <optional>
#include <string>

#include "platform/graphics/Image.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The Tencent client's files under Documents/"TecentMicroBlogSdk": a folder
// per account with the cached friend, contact and topic lists (XML property
// lists, made as empty arrays when first asked for) and a "head" folder of
// avatar pictures. Names taken from server text (account names, avatar
// addresses) become one path component: a name that is a single component
// (not ".", "..", no "/" or NUL) stays, any other becomes the MD5 hex of the
// text. Every path given or made must lie under the root folder, else the
// operation gives nothing or false, as it does for an empty argument.
// Class operations only, on the main thread.
class FileStreame {
public:
    static constexpr const char* kRootFolder = "TecentMicroBlogSdk";
    static constexpr const char* kHeadFolder = "head";
    static constexpr const char* kMutualFriendFile = "mutualFriend.plist";
    static constexpr const char* kIntimateFriendFile = "intimateFriend.plist";
    static constexpr const char* kTopicFile = "topic.plist";
    static constexpr const char* kTemporaryAvatarFile = "temp.jpg";

    // The account's folder, made with its parents when absent.
    static std::optional<std::string> getUserDirectory(const std::string& account);
    // The path, with an empty array list written there first when no file is.
    static std::optional<std::string> createFile(const std::string& path);
    static std::optional<std::string> createDirectory(const std::string& path);
    static bool createDirectoryWithPath(const std::string& path);
    // False when nothing is there or the removal failed.
    static bool deleteDirectory(const std::string& path);
    static std::optional<std::string> getHeadDirectory(const std::string& account);
    // Documents/TecentMicroBlogSdk/Head, not made.
    static std::string getHeadDirectory();
    // The avatar's file name: what follows the address's last "/" (the whole
    // address when it has none), under the naming rule.
    static std::optional<std::string> getHeadName(const std::string& headURL);
    static std::optional<std::string> getHeadPath(const std::string& account, const std::string& headURL);
    // PNG for a ".png" path, else JPEG at quality 0; written to a temporary
    // file in Head/cache and moved to the path.
    static bool saveHeadToFile(const std::optional<platform::graphics::Image>& picture, const std::string& path);
    static std::optional<std::string> getMutualFriendPath(const std::string& account);
    static std::optional<std::string> getIntimateFriendPath(const std::string& account);
    static std::optional<std::string> getTopicPath(const std::string& account);

private:
    static std::string rootDirectory();
    static std::string componentFor(const std::string& name, const std::string& sourceText);
    static bool isConfined(const std::string& path);
    static std::optional<std::string> listPath(const std::string& account, const char* fileName);
};

}  // namespace velora::app
