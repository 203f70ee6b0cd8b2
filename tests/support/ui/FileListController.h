#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controllers/UITableViewController.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A list of files in sections of ten, every other one a folder, under
// section titles: a table screen as the file screens show one, for the
// drawing benchmarks.
class FileListController : public platform::ui::UITableViewController {
public:
    explicit FileListController(int sections) : sections_(sections) {}

    int numberOfSectionsInTableView(platform::ui::UITableView&) override { return sections_; }
    int tableViewNumberOfRowsInSection(platform::ui::UITableView&, int) override { return 10; }
    std::optional<std::string> tableViewTitleForHeaderInSection(platform::ui::UITableView&, int section) override;
    std::shared_ptr<platform::ui::UITableViewCell> tableViewCellForRowAtIndexPath(
        platform::ui::UITableView& table, const platform::ui::NSIndexPath& path) override;

private:
    int sections_;
};

}  // namespace velora::testsupport
