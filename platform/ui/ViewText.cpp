/*
 * Finds a view's text by its class: labels and image views with an image are answered directly,
 * others by the registered readers.
 */
#include "platform/ui/ViewText.h"

#include <vector>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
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
    if (auto image = dynamic_cast<const UIImageView*>(&view); image && image->currentImage()) {
        return image->currentImage()->name();
    }
    // Readers are asked in the order they were added, and the first to return a value wins, even
    // an empty string.
    for (const auto& reader : readers()) {
        if (auto text = reader(view)) return *text;
    }
    return "";
}

bool ViewText::isShown(const UIView& view) { return !view.isHidden() && view.alpha() >= 0.01; }

}  // namespace velora::platform::ui
