/*
 * Supplies the rows of the record lists from an interface file and recycles them. Registration at
 * program start tells the nib loader how to create the class; fromNib then loads the file, and the
 * loader connects the public views by the outlet names declared here. Lists go through
 * dequeueOrLoad, which prefers a reused row to loading the file again.
 */
#include "Classes/messages/RecordsViewCell.h"

#include "platform/foundation/Exception.h"
#include "platform/ui/nib/UINib.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Only the side effect of the initialiser matters: it runs during static initialisation, so the
// class is known before a list asks for its first row.
[[maybe_unused]] const bool kRecordsCellRegistered = [] {
    UINib::registerClass(RecordsViewCell::kNibName, [] { return std::make_shared<RecordsViewCell>(); });
    return true;
}();

}  // namespace

std::shared_ptr<RecordsViewCell> RecordsViewCell::fromNib() {
    auto cell = std::dynamic_pointer_cast<RecordsViewCell>(UINib::loadNibNamed(kNibName, nullptr).back());
    if (!cell) throw Exception("NSInternalInconsistencyException", "RecordsViewCell.nib does not end with its cell");
    return cell;
}

std::shared_ptr<RecordsViewCell> RecordsViewCell::dequeueOrLoad(UITableView& table, const std::string& identifier) {
    if (auto reused = std::dynamic_pointer_cast<RecordsViewCell>(table.dequeueReusableCellWithIdentifier(identifier))) {
        // A recycled row may still carry the buttons of the record it showed before; a text row
        // would otherwise display them.
        reused->setAttachmentGrid(nullptr);
        return reused;
    }
    auto cell = fromNib();
    // Without the identifier the table could not hand this row out again under the name asked for.
    cell->setReuseIdentifier(identifier);
    return cell;
}

void RecordsViewCell::declareNibConnections(NibConnections& connections) {
    UITableViewCell::declareNibConnections(connections);
    // The strings must match the outlet names in the interface file; renaming a member alone does
    // not change them.
    connections.outlet("TELNUMLabel", TELNUMLabel);
    connections.outlet("TimeLabel", TimeLabel);
    connections.outlet("ContentTextView", ContentTextView);
    connections.outlet("leftImage", leftImage);
    connections.outlet("rightImage", rightImage);
    connections.outlet("bottomImg", bottomImg);
    connections.outlet("lastBottomImg", lastBottomImg);
}

void RecordsViewCell::setAttachmentGrid(std::shared_ptr<UIView> grid) {
    // The old grid leaves the row before its pointer is overwritten; afterwards there would be no
    // handle to remove it by.
    if (attachmentGrid_) attachmentGrid_->removeFromSuperview();
    attachmentGrid_ = std::move(grid);
    if (attachmentGrid_) contentView()->addSubview(attachmentGrid_);
}

}  // namespace velora::app
