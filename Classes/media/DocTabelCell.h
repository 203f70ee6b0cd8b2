#pragma once

#include <memory>
#include <string>

#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the documents screen: the file's icon and name, the action
// toggle at the right end, and below the 56-point row the action strip
// (download or upload, share link, delete), seen only while the screen
// gives the row 113 points. Make it with create(). Main thread.
class DocTabelCell : public UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "docCellIdentifier";
    static constexpr CGFloat kRowHeight = 56;
    static constexpr CGFloat kOpenRowHeight = 113;
    static constexpr CGRect kCloudDownloadFrame{{20, 60}, {44, 44}};
    static constexpr CGRect kCloudDeleteFrame{{250, 60}, {44, 44}};
    static constexpr CGRect kLocalDownloadFrame{{35, 60}, {44, 44}};
    static constexpr CGRect kLocalDeleteFrame{{220, 60}, {44, 44}};

    static std::shared_ptr<DocTabelCell> create(const std::string& reuseIdentifier = kReuseIdentifier);

    // The strip's buttons where the cloud list wants them (room for the
    // share button between) or where the local list does.
    void setCloudActionBtnPoint();
    void setLocationBtnPoint();
    void isShowActionBtn(bool show);
    // The share button shows for cloud rows only.
    void isLocationDoc(bool cloud);

    std::shared_ptr<UIImageView> image_;
    std::shared_ptr<UILabel> title_;
    std::shared_ptr<UIButton> downloadBtn;
    std::shared_ptr<UIButton> deleteBtn;
    std::shared_ptr<UIButton> showActionBtn;
    std::shared_ptr<UIImageView> imageBg;
    std::shared_ptr<UIButton> shareOutsideBtn;

protected:
    explicit DocTabelCell(const std::string& reuseIdentifier);
    void build();
};

}  // namespace velora::app
