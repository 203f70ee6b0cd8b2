#include "platform/ui/ViewText.h"

#include <vector>

#include "platform/foundation/Format.h"
#include "platform/foundation/Text.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UIPageControl.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/controls/UISlider.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

std::vector<ViewText::Reader>& readers() {
    static auto* added = new std::vector<ViewText::Reader>();  // lives until exit
    return *added;
}

}  // namespace

void ViewText::addReader(Reader reader) { readers().push_back(std::move(reader)); }

std::string ViewText::of(const UIView& view) {
    if (auto label = dynamic_cast<const UILabel*>(&view)) return label->text();
    if (auto button = dynamic_cast<const UIButton*>(&view)) return button->currentTitle();
    if (auto field = dynamic_cast<const UITextField*>(&view)) {
        return field->isSecureTextEntry() ? std::string(Text::utf16Length(field->text()), '*') : field->text();
    }
    if (auto textView = dynamic_cast<const UITextView*>(&view)) return textView->text();
    if (auto toggle = dynamic_cast<const UISwitch*>(&view)) return toggle->isOn() ? "on" : "off";
    if (auto slider = dynamic_cast<const UISlider*>(&view)) return format("%g", slider->value());
    if (auto progress = dynamic_cast<const UIProgressView*>(&view)) return format("%g", progress->progress());
    if (auto pages = dynamic_cast<const UIPageControl*>(&view)) {
        return format("page %d of %d", pages->currentPage() + 1, pages->numberOfPages());
    }
    if (auto spinner = dynamic_cast<const UIActivityIndicatorView*>(&view)) {
        return spinner->isAnimating() ? "spinning" : "stopped";
    }
    if (auto image = dynamic_cast<const UIImageView*>(&view); image && image->currentImage()) {
        return image->currentImage()->name();
    }
    if (auto alert = dynamic_cast<const UIAlertView*>(&view)) return alert->title();
    if (auto sheet = dynamic_cast<const UIActionSheet*>(&view)) return sheet->title().value_or("");
    for (const auto& reader : readers()) {
        if (auto text = reader(view)) return *text;
    }
    return "";
}

bool ViewText::isShown(const UIView& view) { return !view.isHidden() && view.alpha() >= 0.01; }

}  // namespace velora::platform::ui
