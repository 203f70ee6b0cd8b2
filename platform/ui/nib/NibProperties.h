#pragma once

#include <memory>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// What interface files may say of the platform's views (UINib):
//   every view: frame, tag, hidden, alpha, backgroundColor, opaque,
//     userInteractionEnabled, autoresizingMask, contentMode, clipsToBounds,
//     accessibilityLabel
//   UILabel: text, textColor, fontSize, bold, textAlignment, numberOfLines
//   UIButton: title, titleColor, image, highlightedImage, selectedImage,
//     backgroundImage, fontSize, bold
//   UIImageView: image, highlightedImage
//   UITextField: text, placeholder, secureTextEntry, borderStyle, fontSize
//   UITextView: text, editable, fontSize
//   UISwitch: on; UISlider: minimumValue, maximumValue, value
//   UIProgressView: progress; UIActivityIndicatorView: style,
//     hidesWhenStopped
//   UIScrollView (and UITableView): contentSize, pagingEnabled, bounces,
//     scrollEnabled, showsHorizontalScrollIndicator,
//     showsVerticalScrollIndicator; UITableView: rowHeight, separatorStyle,
//     style (0 plain, 1 grouped)
//   UITableViewCell: reuseIdentifier, selectionStyle
//   UIToolbar: barStyle, items (each {title} or {image} or {systemItem}
//     or {width}, a fixed space)
//   UINavigationBar: barStyle, title
// Colours are "r g b a" texts; images are names of the resource folder.
// Main thread only.
class NibProperties {
public:
    // A new view of a class of the platform, or null for a class it does
    // not know. `description` gives what fixes the view at its making (a
    // table's style).
    static std::shared_ptr<UIView> makeView(const std::string& className, const Dict& description);
    static void apply(UIView& view, const Dict& description);
    // The outlets of the platform's views: "delegate" of scroll views,
    // tables, text fields, text views and search bars, and "dataSource" of
    // tables. False for any other.
    static bool connectPlatformOutlet(UIResponder& source, const std::string& outlet,
                                      const std::shared_ptr<UIResponder>& destination);
};

}  // namespace velora::platform::ui
