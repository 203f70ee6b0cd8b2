#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldV.h"
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldVCDelegate.h"
#include "Classes/filemanager/movepicker/CloudManagerRemFileFoldVDelegate.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One level of the move picker inside its popover's navigation controller.
// A tapped folder pushes the next level; "移动到这里..." moves the files and
// folders given by id into the shown folder through the file-manager queue,
// unless they all lie there already ("已在本文件夹"). Only the level on screen
// listens for the move's reply, which closes the picker through the owner.
// The owner sets the properties and the delegate (not owned), then calls
// refreshUI. Main thread only.
class CloudManagerRemFileFoldVC : public UIViewController, public CloudManagerRemFileFoldVDelegate {
public:
    static constexpr const char* kTitle = "移动文件...";
    static constexpr const char* kAlreadyHere = "已在本文件夹";
    static constexpr const char* kMoving = "移动进行中...";

    static std::shared_ptr<CloudManagerRemFileFoldVC> create();
    ~CloudManagerRemFileFoldVC() override;

    void refreshUI();

    const std::string& foldPathString() const { return foldPathString_; }
    void setFoldPathString(std::string path) { foldPathString_ = std::move(path); }
    const std::vector<std::string>& filesArray() const { return filesArray_; }
    void setFilesArray(std::vector<std::string> ids) { filesArray_ = std::move(ids); }
    const std::vector<std::string>& foldsArray() const { return foldsArray_; }
    void setFoldsArray(std::vector<std::string> ids) { foldsArray_ = std::move(ids); }
    std::shared_ptr<CloudManagerRemFileFoldVCDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CloudManagerRemFileFoldVCDelegate> delegate) { delegate_ = std::move(delegate); }
    // Made by the view's loading.
    std::shared_ptr<CloudManagerRemFileFoldV> remFileFoldV();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void CloudManagerRemFileFoldVGoToNextFold(CloudManagerRemFileFoldV& view, const std::string& foldPath) override;
    void CloudManagerRemFileFoldVRemoveHere(CloudManagerRemFileFoldV& view, const std::string& newFoldID) override;
    void CloudManagerRemFileFoldVCancelRemove(CloudManagerRemFileFoldV& view) override;
    void CloudManagerRemFileFoldVClickBack(CloudManagerRemFileFoldV& view) override;

private:
    CloudManagerRemFileFoldVC() = default;
    std::shared_ptr<CloudManagerRemFileFoldVC> self();
    // Whether every item lies in the folder `target` already.
    bool allAlreadyIn(const std::string& target) const;
    void moveEnded(bool failed);

    std::shared_ptr<CloudManagerRemFileFoldV> remFileFoldV_;
    std::string foldPathString_;
    std::vector<std::string> filesArray_;
    std::vector<std::string> foldsArray_;
    std::weak_ptr<CloudManagerRemFileFoldVCDelegate> delegate_;
};

}  // namespace velora::app
