/*
 * Finds the resource folder, resolves names inside it and looks up localized texts. The folder and
 * the string tables are kept once found, both behind one mutex. A text lookup runs through table,
 * pathForResource and resourcePath; the last takes the mutex itself, so table must not hold it
 * while reading a file.
 */
#include "platform/ui/ResourceBundle.h"

#include <algorithm>
#include <filesystem>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/NamedImages.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

std::filesystem::path programFolder() {
    std::error_code error;
    // On Linux this link names the running program's file. If it cannot be read, the empty path
    // makes the search find nothing.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::string findResourceFolder() {
    const auto folder = programFolder();
    if (folder.empty()) return {};
    // For a program in /opt/app/bin this tries /opt/app/bin/resources, then
    // /opt/app/share/velora/resources.
    for (const auto& candidate : {folder / ResourceBundle::kFolderName,
                                  folder.parent_path() / "share" / "velora" / ResourceBundle::kFolderName}) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) return candidate.string();
    }
    return {};
}

}  // namespace

ResourceBundle& ResourceBundle::mainBundle() {
    static auto* bundle = new ResourceBundle();  // lives until exit
    return *bundle;
}

std::string ResourceBundle::resourcePath() const {
    std::lock_guard lock(mutex_);
    // An empty result is kept too, so a failed search is not repeated until setResourcePath is
    // called.
    if (!path_) path_ = findResourceFolder();
    return *path_;
}

void ResourceBundle::setResourcePath(std::string path) {
    std::lock_guard lock(mutex_);
    path_ = std::move(path);
    // The tables came from the former folder.
    tables_.clear();
}

std::optional<std::string> ResourceBundle::pathForResource(const std::string& name, const std::string& type) const {
    const std::string root = resourcePath();
    if (root.empty() || name.empty()) return std::nullopt;
    // With type "png", both "x" and "x.png" lead to "x.png".
    const std::string file = type.empty() || name.ends_with("." + type) ? name : name + "." + type;
    const std::string path = root + "/" + file;
    if (!FileManager::isInside(root, path)) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    return path;
}

DictRef ResourceBundle::table(const std::string& name) const {
    {
        std::lock_guard lock(mutex_);
        if (auto found = tables_.find(name); found != tables_.end()) return found->second;
    }
    DictRef entries;
    if (auto path = pathForResource(name, "strings")) entries = PropertyList::readFromFile(*path).dict();
    // A missing table is kept as an empty one, so its file is not looked for at every lookup.
    if (!entries) entries = Dict::make();
    std::lock_guard lock(mutex_);
    // Two threads may have read the same table at once; emplace keeps the first one stored and
    // both get that.
    return tables_.emplace(name, entries).first->second;
}

std::string ResourceBundle::localizedStringForKey(const std::string& key, const std::string& value,
                                                  const std::string& table) const {
    const Value found = this->table(table.empty() ? kDefaultTable : table)->get(key);
    // An entry that is not a string counts as missing.
    if (found.isString()) return found.string();
    return value.empty() ? key : value;
}

UIImageRef ResourceBundle::imageNamed(const std::string& name) const { return NamedImages::shared().imageNamed(name); }

std::string NSLocalizedString(const std::string& key, const std::string& /*comment*/) {
    return ResourceBundle::mainBundle().localizedStringForKey(key, "");
}

std::string NSLocalizedStringFromTable(const std::string& key, const std::string& table,
                                       const std::string& /*comment*/) {
    return ResourceBundle::mainBundle().localizedStringForKey(key, "", table);
}

}  // namespace velora::platform::ui
