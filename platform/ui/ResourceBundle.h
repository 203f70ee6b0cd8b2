#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The application's resources: the folder "resources" of pictures, string
// tables ("<table>.strings", property lists of key and text) and interface
// files ("<name>.nib", see UINib). The folder is the one set, else the one
// beside the program, else the installed one (share/velora/resources next
// to the program's folder). Names may carry sub-folders ("PbPhotoBrowser.bundle/
// images/x.png"); a name that would leave the folder finds nothing.
//
// Thread-safe (string tables are read once and kept), but for imageNamed,
// which reads the screen's scale: main thread only.
class ResourceBundle {
public:
    static constexpr const char* kFolderName = "resources";
    static constexpr const char* kDefaultTable = "Localizable";

    static ResourceBundle& mainBundle();

    // Empty when no folder is found.
    std::string resourcePath() const;
    // Tests and programs with a folder of their own; forgets the tables read.
    void setResourcePath(std::string path);

    // The file `name` + "." + `type` (`type` may be empty, or already part
    // of the name); nullopt when it does not exist.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    // The table's text for `key`; without one, `value` unless empty, else
    // the key itself. The table is kDefaultTable when empty.
    std::string localizedStringForKey(const std::string& key, const std::string& value,
                                      const std::string& table = {}) const;
    // A picture by name, decoded (NamedImages); null when there is no such
    // picture.
    UIImageRef imageNamed(const std::string& name) const;

private:
    ResourceBundle() = default;

    mutable std::mutex mutex_;
    mutable std::optional<std::string> path_;
    mutable std::map<std::string, DictRef> tables_;

    DictRef table(const std::string& name) const;
};

// The platform's shorthands: the default table, or the one named.
std::string NSLocalizedString(const std::string& key, const std::string& comment = {});
std::string NSLocalizedStringFromTable(const std::string& key, const std::string& table,
                                       const std::string& comment = {});

}  // namespace velora::platform::ui
