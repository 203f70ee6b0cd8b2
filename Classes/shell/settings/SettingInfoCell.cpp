/*
 * Supplies the switch row from its nib: a static initializer registers the class under the nib
 * name, and dequeueOrLoad reuses a cell of the table or loads a new one.
 */
#include "Classes/shell/settings/SettingInfoCell.h"

#include "platform/foundation/Exception.h"
#include "platform/ui/nib/UINib.h"

namespace velora::app {

namespace {

// Runs for its side effect at program start; the constant itself is not read.
[[maybe_unused]] const bool kSettingInfoCellRegistered = [] {
    UINib::registerClass(SettingInfoCell::kNibName, [] { return std::make_shared<SettingInfoCell>(); });
    return true;
}();

}  // namespace

std::shared_ptr<SettingInfoCell> SettingInfoCell::dequeueOrLoad(UITableView& table,
                                                                const std::string& reuseIdentifier) {
    if (auto reused = std::dynamic_pointer_cast<SettingInfoCell>(table.dequeueReusableCellWithIdentifier(reuseIdentifier)))
        return reused;
    const auto objects = UINib::loadNibNamed(kNibName, nullptr);
    auto cell = objects.empty() ? nullptr : std::dynamic_pointer_cast<SettingInfoCell>(objects.front());
    // An empty nib and a first object of another class both end here, so callers get no null cell.
    if (!cell) throw Exception("NSInternalInconsistencyException", "SettingInfoCell.nib does not begin with its cell");
    // The table finds the cell for reuse by this identifier.
    cell->setReuseIdentifier(reuseIdentifier);
    return cell;
}

void SettingInfoCell::declareNibConnections(NibConnections& connections) {
    UITableViewCell::declareNibConnections(connections);
    connections.outlet("userInfoLabel", userInfoLabel);
    connections.outlet("userSwitch", userSwitch);
}

}  // namespace velora::app
