#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/web/UIWebView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The row of both message-record screens, the last object of the interface
// file "RecordsViewCell": sender, time, the text in a web view, the lines
// at its sides and under it, and an MMS row's grid of attachment buttons.
// Main thread.
class RecordsViewCell : public UITableViewCell {
public:
    static constexpr const char* kNibName = "RecordsViewCell";

    static std::shared_ptr<RecordsViewCell> fromNib();
    // A reused row of the table (its attachment grid dropped), else a new one.
    static std::shared_ptr<RecordsViewCell> dequeueOrLoad(UITableView& table, const std::string& identifier);

    void declareNibConnections(NibConnections& connections) override;

    // Replaces the attachment grid; null leaves the row without one.
    void setAttachmentGrid(std::shared_ptr<UIView> grid);
    const std::shared_ptr<UIView>& attachmentGrid() const { return attachmentGrid_; }

    std::shared_ptr<UILabel> TELNUMLabel;
    std::shared_ptr<UILabel> TimeLabel;
    std::shared_ptr<UIWebView> ContentTextView;
    std::shared_ptr<UIImageView> leftImage;
    std::shared_ptr<UIImageView> rightImage;
    std::shared_ptr<UIImageView> bottomImg;
    std::shared_ptr<UIImageView> lastBottomImg;

private:
    std::shared_ptr<UIView> attachmentGrid_;
};

}  // namespace velora::app
