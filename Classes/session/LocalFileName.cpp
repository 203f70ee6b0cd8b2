/*
 * Maps outside text to one file name and joins it to a folder: text that passes isComponent is
 * used as it stands, other text as its digest.
 */
#include "Classes/session/LocalFileName.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "Classes/Namespace.h"

namespace velora::app {

bool LocalFileName::isComponent(std::string_view text) {
    return !text.empty() && text.size() <= kLongestComponent && text != "." && text != ".." &&
           text.find('/') == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

std::string LocalFileName::component(std::string_view text) {
    return isComponent(text) ? std::string(text) : digest(text);
}

std::string LocalFileName::digest(std::string_view text) {
    using namespace velora::platform::crypto;
    return Hex::encode(Digest::md5(Digest::bytesOf(text)), Hex::Case::Lower);
}

std::optional<std::string> LocalFileName::pathIn(const std::string& folder, const std::optional<std::string>& text,
                                                 std::string_view suffix) {
    if (!text) return std::nullopt;
    std::string name = *text + std::string(suffix);
    // The text is tested alone too, since a suffix can make a bad one pass: ".." with ".out" gives
    // "...out". Only the text is hashed, so the suffix stays readable.
    if (!isComponent(*text) || !isComponent(name)) name = digest(*text) + std::string(suffix);
    return folder + "/" + name;
}

}  // namespace velora::app
