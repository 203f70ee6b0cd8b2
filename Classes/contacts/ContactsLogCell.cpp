/*
 * Supplies the log table's cells and fills them. The class is registered under its interface
 * file's name at start-up, so that loading the file can create it; dequeueOrLoad then reuses a
 * cell or loads one, and showEntry writes the texts into the connected labels.
 */
#include "Classes/contacts/ContactsLogCell.h"

#include "platform/foundation/Exception.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/nib/UINib.h"

namespace velora::app {

namespace {

// Only the initializer's side effect matters, hence the unused flag.
[[maybe_unused]] const bool kLogCellRegistered = [] {
    UINib::registerClass(ContactsLogCell::kNibName, [] { return std::make_shared<ContactsLogCell>(); });
    return true;
}();

std::string entryText(const Dict& entry, const char* key) {
    const Value value = entry.get(key);
    return value.isString() ? value.string() : std::string();
}

}  // namespace

std::shared_ptr<ContactsLogCell> ContactsLogCell::dequeueOrLoad(UITableView& table) {
    if (auto reused = std::dynamic_pointer_cast<ContactsLogCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier)))
        return reused;
    // The cell must be the last top-level object of the interface file; another type there ends in
    // the exception below.
    auto cell = std::dynamic_pointer_cast<ContactsLogCell>(UINib::loadNibNamed(kNibName, nullptr).back());
    if (!cell) throw Exception("NSInternalInconsistencyException", "ContactsLogCell.nib does not end with its cell");
    // Without the identifier the table could not hand this cell out again.
    cell->setReuseIdentifier(kReuseIdentifier);
    auto background = std::make_shared<UIImageView>(UIImage::imageNamed("line(3).png")->stretchableImageWithLeftCapWidth(0, 5));
    cell->setBackgroundView(background);
    return cell;
}

void ContactsLogCell::declareNibConnections(NibConnections& connections) {
    UITableViewCell::declareNibConnections(connections);
    connections.outlet("time", time);
    connections.outlet("status", status);
    connections.outlet("discharge", discharge);
    connections.outlet("operate", operate);
}

void ContactsLogCell::showEntry(const Dict& entry) {
    const std::pair<UILabel*, const char*> shown[] = {
        {time.get(), "TIME"}, {status.get(), "STATUS"}, {discharge.get(), "DISCHARGE"}, {operate.get(), "OPERATE"}};
    // Every connected label is written, even with an empty text, so a reused cell keeps nothing of
    // its former row.
    for (const auto& [label, key] : shown)
        if (label) label->setText(entryText(entry, key));
}

}  // namespace velora::app
