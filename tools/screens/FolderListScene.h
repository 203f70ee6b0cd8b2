#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/filemanager/folderlist/CloudFileFoldManagerV.h"
#include "platform/ui/UIView.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The file manager's folder list on the loopback, over the disk the pickers'
// scene built: files of every kind join the top folder, which is listed as
// the top level (818 x 768) scrolled to its own folders and files with a
// "more" row and one row toolbar open ("file-manager.png"); then in the
// multi-select mode with two ticks ("file-manager-multiselect.png"), with
// the add popover ("file-manager-add.png"), and the movie picker
// ("file-manager-movie-picker.png"), the new-folder prompt
// ("file-manager-new-folder.png") and the share sheet of one file
// ("file-manager-share.png") on their own. Main thread only.
class FolderListScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    FolderListScene(ScreensLoopback& loopback, UIView& host);
    ~FolderListScene();

    // Writes the six pictures; false when one could not be written.
    bool write(const Writer& write);

private:
    ScreensLoopback& loopback_;
    UIView& host_;
    std::shared_ptr<app::CloudFileFoldManagerV> list_;

    void addFiles();
    void openTopLevel();
    void holdSpinners();
    int sectionOf(const std::string& name) const;
    // Whether every picture row in view has its thumbnail, or the service
    // refused it.
    bool shownThumbnailsArrived() const;
};

}  // namespace velora::screens
