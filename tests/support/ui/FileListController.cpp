/*
 * Supplies a table with made-up rows whose text depends only on the row number, so each section
 * shows the same ten and repeated drawings have the same content.
 */
#include "support/ui/FileListController.h"

namespace velora::testsupport {

using namespace platform::ui;

std::optional<std::string> FileListController::tableViewTitleForHeaderInSection(UITableView&, int section) {
    // Sections count from 0 and titles from 1: section 0 reads "第 1 组".
    return "第 " + std::to_string(section + 1) + " 组";
}

std::shared_ptr<UITableViewCell> FileListController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                    const NSIndexPath& path) {
    // A reused cell still carries its former row's content, so the text, detail and accessory are
    // all set below on each call.
    auto cell = table.dequeueReusableCellWithIdentifier("file");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Value1, "file");
    // Even rows are folders; row 1 is a file, "文件 1.docx", with "2.1 MB" and a checkmark.
    const bool folder = path.row() % 2 == 0;
    cell->textLabel()->setText((folder ? "文件夹 " : "文件 ") + std::to_string(path.row()) + ".docx");
    cell->detailTextLabel()->setText(folder ? "12 项" : "2.1 MB");
    cell->setAccessoryType(folder ? UITableViewCellAccessoryType::DisclosureIndicator
                                  : UITableViewCellAccessoryType::Checkmark);
    return cell;
}

}  // namespace velora::testsupport
