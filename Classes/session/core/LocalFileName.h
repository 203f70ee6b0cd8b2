#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// Turns a text from outside (an account, a server's name) into one file name
// inside a given folder, so that no text can name a file elsewhere: a text
// that is not a single path component ("../x", "a/b", "", ".", a NUL, too
// long) is replaced by the MD5 hex of its bytes, which is the same on every
// call, so the same text finds the same file again. Stateless; any thread.
class LocalFileName {
public:
    static constexpr std::size_t kLongestComponent = 255;

    // Whether the text can name a file in a folder and nothing else.
    static bool isComponent(std::string_view text);
    // The text when it is a component, else its MD5 hex.
    static std::string component(std::string_view text);
    // The MD5 hex of the text: the same on every call.
    static std::string digest(std::string_view text);
    // The path in `folder` of the file named by the text followed by
    // `suffix` ("%@.out" is the text and ".out"); the text stands as its MD5
    // hex when the whole name would not be a component. Nothing without a
    // text (no account signed in).
    static std::optional<std::string> pathIn(const std::string& folder, const std::optional<std::string>& text,
                                             std::string_view suffix = {});

    // A cloud file's name made into one component that keeps its look:
    // "/", NUL and control characters become "_", ".", ".." and "" become
    // "_", a name over 255 bytes is cut at a UTF-8 boundary keeping its
    // extension, and a name that had to change gets "-<content id>" before
    // its extension, so two cloud names never share a file.
    static std::string cloudComponent(std::string_view name, std::string_view contentID);
    // `folder` + "/" + the cloud component; nothing when the joined path would
    // not lie inside the folder.
    static std::optional<std::string> cloudPathIn(const std::string& folder, std::string_view name,
                                                  std::string_view contentID);

private:
    static std::string withUnsafeBytesReplaced(std::string_view text);
    static std::string cutAtCharacter(std::string_view text, std::size_t most);
};

}  // namespace velora::app
