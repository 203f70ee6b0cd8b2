#pragma once

#include <memory>

#include "Classes/filemanager/folderlist/CloudFFMAddVDelegate.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The add popover of the folder list: a clear backdrop over the whole list
// that closes it when tapped, and under the add button a panel of five
// image buttons (pictures, a movie, music, documents, a new folder). It does
// nothing itself: every tap goes to its delegate. The same view is shown
// again each time. Make it with create(); the delegate is not owned. Main
// thread only.
class CloudFFMAddV : public UIView {
public:
    static constexpr CGRect kPanelFrame{{540, 72}, {188, 199}};

    static std::shared_ptr<CloudFFMAddV> create(CGRect frame);

    std::shared_ptr<CloudFFMAddVDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CloudFFMAddVDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<UIImageView>& panel() const { return panel_; }
    const std::shared_ptr<UIButton>& pictureButton() const { return pictureButton_; }
    const std::shared_ptr<UIButton>& movieButton() const { return movieButton_; }
    const std::shared_ptr<UIButton>& musicButton() const { return musicButton_; }
    const std::shared_ptr<UIButton>& documentButton() const { return documentButton_; }
    const std::shared_ptr<UIButton>& newFolderButton() const { return newFolderButton_; }

private:
    explicit CloudFFMAddV(CGRect frame);
    void build();

    std::weak_ptr<CloudFFMAddVDelegate> delegate_;
    std::shared_ptr<UIImageView> panel_;
    std::shared_ptr<UIButton> pictureButton_;
    std::shared_ptr<UIButton> movieButton_;
    std::shared_ptr<UIButton> musicButton_;
    std::shared_ptr<UIButton> documentButton_;
    std::shared_ptr<UIButton> newFolderButton_;
};

}  // namespace velora::app
