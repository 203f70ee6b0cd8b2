#pragma once

#include <string>

#include "Classes/cloudtree/CloudFoldModel.h"
#include "Classes/filemanager/folderlist/FolderListSelection.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the folder list's row actions ask of the service: the parameters of
// each request, the list choosing when to send them.
class RowActionRequests {
public:
    // Public links, one request a folder or file.
    static DictRef shareFolder(const CloudFoldModel& folder);
    static DictRef shareFile(const CloudFileModel& file);
    static DictRef deleteFolder(const CloudFoldModel& folder);
    static DictRef deleteFile(const CloudFileModel& file);
    // The ticked files and folders in one request.
    static DictRef deleteTicked(const FolderListSelection& selection);
    static DictRef createFolder(const CloudFoldModel& parent, const std::string& name);
    static DictRef renameFolder(const CloudFoldModel& folder, const std::string& name);
    // The file keeps its tag; in the starred files' list one without a tag
    // is starred.
    static DictRef renameFile(const CloudFileModel& file, const std::string& name, bool inStarredList);
    // Stars the file, or takes its star away.
    static DictRef star(const CloudFileModel& file, bool starred);
};

}  // namespace velora::app
