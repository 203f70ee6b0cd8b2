/*
 * Maps a message's descriptor name and its parts to paths under Documents and writes part data
 * there. Saving and later lookup both go through place(), so the same pair of names leads to the
 * same file each time. Changing how either name is derived would leave files already saved out of
 * reach.
 */
#include "Classes/messages/MessageFiles.h"

#include <array>
#include <utility>

#include "Classes/session/DocumentsStoreNames.h"
#include "Classes/session/core/LocalFileName.h"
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

std::string partText(const std::optional<Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The match is exact, so a type in other letter case or with parameters after it gets no
// extension.
std::string extensionForType(const std::string& contentType) {
    for (const auto& [type, extension] : kExtensions) {
        if (type == contentType) return "." + std::string(extension);
    }
    return {};
}

}  // namespace

std::string MessageFiles::folder(const std::string& descriptorName) {
    const std::string name = DocumentsStoreNames::isStoreName(descriptorName) ? LocalFileName::digest(descriptorName)
                                                                              : LocalFileName::component(descriptorName);
    return Paths::documentsDirectory() + "/" + name;
}

std::string MessageFiles::partName(const PduPart& part, std::size_t index) {
    // A name or file name is accepted as it stands, because place() reduces it to one component
    // later; a content location is taken only if it already is one.
    if (std::string name = partText(part.getName()); !name.empty()) return name;
    if (std::string filename = partText(part.getFilename()); !filename.empty()) return filename;
    if (std::string location = partText(part.getContentLocation()); LocalFileName::isComponent(location))
        return location;
    // Part 2 of type image/png becomes "part2.png", and with an unlisted type just "part2".
    return format("part%lu", static_cast<unsigned long>(index)) + extensionForType(partText(part.getContentType()));
}

MessageFiles::Placement MessageFiles::place(const std::string& descriptorName, const std::string& partName) {
    std::string messageFolder = folder(descriptorName);
    // The file path is built before the folder string is moved from.
    std::string file = messageFolder + "/" + LocalFileName::component(partName);
    return {std::move(messageFolder), std::move(file)};
}

std::optional<std::string> MessageFiles::save(const std::string& descriptorName, const std::string& partName,
                                              const Bytes& data) {
    const Placement placement = place(descriptorName, partName);
    const FileManager& files = FileManager::defaultManager();
    // The folder has to exist before the write; if the write then fails, the folder stays.
    if (!files.createDirectory(placement.folder, true)) return std::nullopt;
    if (!files.writeAtomically(placement.file, data)) return std::nullopt;
    return placement.file;
}

}  // namespace velora::app
