#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class UITableView;

// The column of a table's section index along its right edge: the titles in
// small bold type, one under the other, centred in the column's height. A
// touch on a title scrolls the table to the title's section. The table owns it and keeps it over its rows.
// Main thread only.
class TableSectionIndexView : public UIView {
public:
    static constexpr CGFloat kWidth = 30;
    static constexpr CGFloat kRowHeight = 16;

    explicit TableSectionIndexView(std::weak_ptr<UITableView> table);

    void setTitles(std::vector<std::string> titles);
    const std::vector<std::string>& titles() const { return titles_; }
    // The title's index at a point of the view; -1 above or below the titles.
    int indexAt(CGPoint point) const;
    // Where the first title stands in the view.
    CGFloat indexTop() const;

    void drawRect(CGRect rect) override;
    void touchesBegan(const UITouches& touches, const UIEvent& event) override;

private:
    std::weak_ptr<UITableView> table_;
    std::vector<std::string> titles_;

};

}  // namespace velora::platform::ui
