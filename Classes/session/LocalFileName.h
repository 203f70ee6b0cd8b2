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
    // The path in `folder` of the file named by the text followed by
    // `suffix` ("%@.out" is the text and ".out"); the text stands as its MD5
    // hex when the whole name would not be a component. Nothing without a
    // text (no account signed in).
    static std::optional<std::string> pathIn(const std::string& folder, const std::optional<std::string>& text,
                                             std::string_view suffix = {});

private:
    static std::string digest(std::string_view text);
};

}  // namespace velora::app
