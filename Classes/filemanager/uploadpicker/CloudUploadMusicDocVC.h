#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/filemanager/uploadpicker/CloudUploadMusicDocVCDelegate.h"
#include "Classes/filemanager/uploadpicker/UploadMusicDocCellDelegate.h"
#include "Classes/session/PlayListMusicModel.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Lists the music or document files already on the device ("musicDir" or
// "docFile" under Documents), lets the user tick any of them and queues one
// upload per ticked file into the cloud folder `foldId`. The opener calls,
// in order, create(), setDelegate, setFoldId, setViewStyle and initUI; the
// list is read once there. Only regular files are listed, and names that end
// in "temp" (the transfer queues' partial files) are left out. Ticks are
// kept by section, so they survive row reuse. The delegate is not owned.
// Main thread only.
class CloudUploadMusicDocVC : public UIViewController,
                              public UITableViewDataSource,
                              public UITableViewDelegate,
                              public UploadMusicDocCellDelegate {
public:
    static constexpr int kMusicStyle = 1;
    static constexpr int kDocumentStyle = 2;
    static constexpr CGFloat kRowHeight = 50;
    static constexpr const char* kMusicFolder = "/Documents/musicDir";
    static constexpr const char* kDocumentFolder = "/Documents/docFile";
    static constexpr const char* kNothingTicked = "请先选择文件";
    static constexpr const char* kUploadDescription = "cloudManager upload file";

    static std::shared_ptr<CloudUploadMusicDocVC> create();

    void initUI();
    void clickUpload();
    void clickBack();

    int viewStyle() const { return viewStyle_; }
    void setViewStyle(int style) { viewStyle_ = style; }
    const std::string& foldId() const { return foldId_; }
    void setFoldId(std::string id) { foldId_ = std::move(id); }
    std::shared_ptr<CloudUploadMusicDocVCDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CloudUploadMusicDocVCDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<UITableView>& tableView() const { return g_MusicDocTableView_; }
    const std::vector<std::shared_ptr<PlayListMusicModel>>& files() const { return g_MusicDocFilesArray_; }
    const DictRef& ticks() const { return g_ChooseFileNumDic_; }

    int numberOfSectionsInTableView(UITableView& tableView) override;
    int tableViewNumberOfRowsInSection(UITableView& tableView, int section) override;
    std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                    const NSIndexPath& indexPath) override;
    std::optional<CGFloat> tableViewHeightForRowAtIndexPath(UITableView& tableView,
                                                            const NSIndexPath& indexPath) override;
    void UploadMusicDocCellClickSelected(UploadMusicDocCell& cell, bool selected) override;

private:
    CloudUploadMusicDocVC() = default;

    std::shared_ptr<UITableView> g_MusicDocTableView_;
    DictRef g_ChooseFileNumDic_ = Dict::make();
    std::vector<std::shared_ptr<PlayListMusicModel>> g_MusicDocFilesArray_;
    int viewStyle_ = 0;
    std::string foldId_;
    std::weak_ptr<CloudUploadMusicDocVCDelegate> delegate_;

    std::shared_ptr<CloudUploadMusicDocVC> self();
    void listFolder(const std::string& folder);
    std::shared_ptr<UIBarButtonItem> barButton(const std::string& image, const std::string& title,
                                               void (CloudUploadMusicDocVC::*action)());
    UIImageRef iconFor(const std::string& fileName) const;
    void queueUpload(const PlayListMusicModel& file) const;
};

}  // namespace velora::app
