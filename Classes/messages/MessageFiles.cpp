#include "Classes/messages/MessageFiles.h"

#include <array>
#include <utility>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Paths.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kExtensions = {{
    {"image/jpeg", "jpg"},
    {"image/gif", "gif"},
    {"image/png", "png"},
    {"text/plain", "txt"},
    {"audio/amr", "amr"},
    {"audio/mpeg", "mp3"},
    {"audio/mp3", "mp3"},
}};

std::string textOf(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::string extensionOf(const std::string& contentType) {
    for (const auto& [type, extension] : kExtensions) {
        if (type == contentType) return "." + std::string(extension);
    }
    return {};
}

}  // namespace

bool MessageFiles::isComponent(std::string_view text) {
    return !text.empty() && text.size() <= kLongestComponent && text != "." && text != ".." &&
           text.find('/') == std::string_view::npos && text.find('\0') == std::string_view::npos;
}

std::string MessageFiles::component(std::string_view text) {
    if (isComponent(text)) return std::string(text);
    using namespace velora::platform::crypto;
    const auto digest = Digest::md5(Digest::bytesOf(text));
    return Hex::encode(digest, Hex::Case::Lower);
}

std::string MessageFiles::partFileName(const PduPart& part, std::size_t index) {
    if (const std::string name = textOf(part.getName()); !name.empty()) return component(name);
    if (const std::string filename = textOf(part.getFilename()); !filename.empty()) return component(filename);
    if (const std::string location = textOf(part.getContentLocation()); isComponent(location)) return location;
    return format("part%lu", static_cast<unsigned long>(index)) + extensionOf(textOf(part.getContentType()));
}

MessageFiles::Placement MessageFiles::place(const std::string& descriptorName, const PduPart& part,
                                            std::size_t index) {
    const std::string folder = Paths::documentsDirectory() + "/" + component(descriptorName);
    return {folder, folder + "/" + partFileName(part, index)};
}

std::optional<std::string> MessageFiles::save(const std::string& descriptorName, const PduPart& part,
                                              std::size_t index) {
    const Placement placement = place(descriptorName, part, index);
    const FileManager& files = FileManager::defaultManager();
    if (!files.createDirectory(placement.folder, true)) return std::nullopt;
    if (!files.writeAtomically(placement.file, part.mPartData())) return std::nullopt;
    return placement.file;
}

}  // namespace velora::app
