/*
 * Makes file names from outside texts in two ways. pathIn and component keep a usable text whole
 * and otherwise put an MD5 digest in its place, which loses its look. cloudPathIn and
 * cloudComponent repair the name instead, replacing bytes, cutting it and adding a tag from the
 * content id. kLongestComponent bounds the name in both, counted in bytes.
 */
#include "Classes/session/core/LocalFileName.h"

#include <algorithm>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/FileManager.h"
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
    // Both checks matter: "." with ".out" gives the valid name "..out" although the text alone is
    // no component, while 250 bytes with a 10-byte suffix fail only as a whole and become 32 + 10
    // = 42 bytes.
    if (!isComponent(*text) || !isComponent(name)) name = digest(*text) + std::string(suffix);
    return folder + "/" + name;
}

std::string LocalFileName::withUnsafeBytesReplaced(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        // Compared as unsigned, because where char is signed the UTF-8 bytes from 0x80 up would be
        // negative, fall below 0x20 and be replaced.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7f) c = '_';
    }
    if (safe.empty() || safe == "." || safe == "..") return "_";
    return safe;
}

std::string LocalFileName::cutAtCharacter(std::string_view text, std::size_t most) {
    if (text.size() <= most) return std::string(text);
    // The text is longer than most here, so text[end] exists. Cutting "aé" (3 bytes) at 2 lands
    // inside the "é", steps back to 1 and keeps "a".
    std::size_t end = most;
    // Continuation bytes (10xxxxxx) belong to the character before them.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

std::string LocalFileName::cloudComponent(std::string_view name, std::string_view contentID) {
    const std::string safe = withUnsafeBytesReplaced(name);
    const bool changed = safe != name || safe.size() > kLongestComponent;
    if (!changed) return safe;
    // For example "a/b.jpg" with the id "7" becomes "a_b.jpg", and then "a_b-7.jpg" once the tag
    // is put before the extension.
    const std::string tag = "-" + withUnsafeBytesReplaced(contentID);
    const std::size_t dot = safe.rfind('.');
    // A leading dot starts no extension. Extension and tag together must stay under 127 bytes,
    // otherwise the dot is treated as part of the stem, so a long tail cannot crowd the stem out.
    const bool hasExtension = dot != std::string::npos && dot > 0 && safe.size() - dot + tag.size() < kLongestComponent / 2;
    const std::string extension = hasExtension ? safe.substr(dot) : std::string();
    const std::string stem = hasExtension ? safe.substr(0, dot) : safe;
    // The min keeps the unsigned subtraction from wrapping: with a tag over 255 bytes room is 0,
    // and the tag itself is cut to fit below.
    const std::size_t room = kLongestComponent - std::min(kLongestComponent, extension.size() + tag.size());
    return cutAtCharacter(stem, room) + cutAtCharacter(tag, kLongestComponent - extension.size()) + extension;
}

std::optional<std::string> LocalFileName::cloudPathIn(const std::string& folder, std::string_view name,
                                                      std::string_view contentID) {
    std::string path = folder + "/" + cloudComponent(name, contentID);
    if (!velora::platform::FileManager::isInside(folder, path) || path == folder) return std::nullopt;
    return path;
}

}  // namespace velora::app
