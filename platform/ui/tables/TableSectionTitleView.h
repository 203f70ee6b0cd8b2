#pragma once

#include <memory>
#include <string>

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The view a table makes for a section's header or footer title. In a plain
// table: a blue-grey gradient strip with the title in white bold at its
// left. In a grouped table: the title alone over the table's background, in
// blue-grey with a white shadow, lined up with the section's box (a header
// just above it, a footer centred just below it). Main thread only.
class TableSectionTitleView : public UIView {
public:
    TableSectionTitleView(const std::string& title, bool grouped, bool header);

    const std::shared_ptr<UILabel>& label() const { return label_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    std::shared_ptr<UILabel> label_;
    bool grouped_;
    bool header_;
};

}  // namespace velora::platform::ui
