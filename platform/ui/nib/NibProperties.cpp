/*
 * Builds the platform's views from the dictionaries of an interface file and sets them up.
 * makeView() picks a maker by class name, apply() carries the description's values over to the
 * setters, and connectPlatformOutlet() joins delegates and data sources to their views. apply()
 * first sets what views share and then runs the blocks that match the view's dynamic type, so a
 * subclass also gets the properties of its bases. Values pass through Reader, which skips a key
 * that is missing or of the wrong type, and the view then keeps what it had.
 */
#include "platform/ui/nib/NibProperties.h"

#include <cstdio>
#include <functional>
#include <map>

#include "platform/foundation/Array.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controls/UIPageControl.h"
#include "platform/ui/controls/UIProgressView.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/text/UISearchBar.h"
#include "platform/ui/controls/UISlider.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/tables/UITableView.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/controllers/UIToolbar.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Reads the properties of one description; each call names a key and what
// to do with its value when the description has it.
class Reader {
public:
    explicit Reader(const Dict& description) : description_(description) {}

    // `use` runs at most once and before this returns, which is why callers can capture their
    // locals by reference.
    void text(std::string_view key, const std::function<void(const std::string&)>& use) const {
        if (const Value* value = description_.find(key); value && value->isString()) use(value->string());
    }
    void number(std::string_view key, const std::function<void(double)>& use) const {
        if (const Value* value = description_.find(key); value && value->isNumber()) use(value->doubleValue());
    }
    // Accepts a value of any type but nil and leaves the conversion to boolValue(). An explicit
    // false is passed on too, so a file can switch off what is on by default.
    void flag(std::string_view key, const std::function<void(bool)>& use) const {
        if (const Value* value = description_.find(key); value && !value->isNil()) use(value->boolValue());
    }
    void color(std::string_view key, const std::function<void(UIColor)>& use) const {
        text(key, [&](const std::string& text) {
            double red = 0, green = 0, blue = 0, alpha = 1;
            // sscanf() returns how many numbers it read, and three are enough because alpha starts
            // at 1. "1 0.5 0" gives 3 and an opaque colour, "1 0.5 0 0.25" gives 4 and sets alpha,
            // and "1 0.5" gives 2, so the colour stays as it was.
            if (std::sscanf(text.c_str(), "%lf %lf %lf %lf", &red, &green, &blue, &alpha) >= 3) {
                use(UIColor::colorWithRed(red, green, blue, alpha));
            }
        });
    }
    void image(std::string_view key, const std::function<void(UIImageRef)>& use) const {
        text(key, [&](const std::string& name) { use(ResourceBundle::mainBundle().imageNamed(name)); });
    }
    // Joins two keys into one value. `bold` is looked at inside the `fontSize` callback, so alone
    // it changes nothing, and an empty result tells the caller to keep the view's font.
    std::optional<UIFont> font() const {
        std::optional<UIFont> found;
        number("fontSize", [&](double size) {
            const bool bold = description_.get("bold").boolValue();
            found = bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size);
        });
        return found;
    }
    const Dict& description() const { return description_; }

private:
    // A reference, not a copy: the dictionary must outlive the Reader.
    const Dict& description_;
};

void applyView(UIView& view, const Reader& read) {
    read.text("frame", [&](const std::string& frame) { view.setFrame(CGRectFromString(frame)); });
    read.number("tag", [&](double tag) { view.setTag(static_cast<int>(tag)); });
    read.flag("hidden", [&](bool hidden) { view.setHidden(hidden); });
    read.number("alpha", [&](double alpha) { view.setAlpha(alpha); });
    read.color("backgroundColor", [&](UIColor color) { view.setBackgroundColor(color); });
    read.flag("opaque", [&](bool opaque) { view.setOpaque(opaque); });
    read.flag("userInteractionEnabled", [&](bool enabled) { view.setUserInteractionEnabled(enabled); });
    read.number("autoresizingMask", [&](double mask) { view.setAutoresizingMask(static_cast<unsigned>(mask)); });
    // The file gives the number of the enumerator itself, so renumbering UIViewContentMode would
    // change what existing files mean. The same holds for the other enum casts below.
    read.number("contentMode", [&](double mode) { view.setContentMode(static_cast<UIViewContentMode>(mode)); });
    read.flag("clipsToBounds", [&](bool clips) { view.setClipsToBounds(clips); });
    read.text("accessibilityLabel", [&](const std::string& label) { view.setAccessibilityLabel(label); });
}

void applyLabel(UILabel& label, const Reader& read) {
    read.text("text", [&](const std::string& text) { label.setText(text); });
    read.color("textColor", [&](UIColor color) { label.setTextColor(color); });
    if (auto font = read.font()) label.setFont(*font);
    read.number("textAlignment", [&](double alignment) {
        label.setTextAlignment(static_cast<UITextAlignment>(alignment));
    });
    read.number("numberOfLines", [&](double lines) { label.setNumberOfLines(static_cast<int>(lines)); });
}

void applyButton(UIButton& button, const Reader& read) {
    read.text("title", [&](const std::string& title) { button.setTitle(title); });
    read.color("titleColor", [&](UIColor color) { button.setTitleColor(color); });
    read.image("image", [&](UIImageRef image) { button.setImage(image); });
    read.image("highlightedImage", [&](UIImageRef image) { button.setImage(image, UIControlStateHighlighted); });
    read.image("selectedImage", [&](UIImageRef image) { button.setImage(image, UIControlStateSelected); });
    read.image("backgroundImage", [&](UIImageRef image) { button.setBackgroundImage(image); });
    if (auto font = read.font()) button.titleLabel()->setFont(*font);
}

void applyScrollView(UIScrollView& scrollView, const Reader& read) {
    read.text("contentSize", [&](const std::string& size) {
        // The file holds just a size, so it is wrapped to reuse the rectangle parser: "{320, 960}"
        // becomes "{{0, 0}, {320, 960}}", of which the size is taken.
        scrollView.setContentSize(CGRectFromString("{{0, 0}, " + size + "}").size);
    });
    read.flag("pagingEnabled", [&](bool paging) { scrollView.setPagingEnabled(paging); });
    read.flag("bounces", [&](bool bounces) { scrollView.setBounces(bounces); });
    read.flag("scrollEnabled", [&](bool enabled) { scrollView.setScrollEnabled(enabled); });
    read.flag("showsHorizontalScrollIndicator", [&](bool shows) { scrollView.setShowsHorizontalScrollIndicator(shows); });
    read.flag("showsVerticalScrollIndicator", [&](bool shows) { scrollView.setShowsVerticalScrollIndicator(shows); });
}

// Reads the keys in a fixed order in which title and image replace whatever was made before them,
// so image wins over title and title over systemItem. The items get no target or action here. The
// result is null when none of the four making keys is usable, and the caller must check for that.
UIBarButtonItemRef makeBarItem(const Reader& read) {
    UIBarButtonItemRef item;
    read.number("systemItem", [&](double systemItem) {
        item = std::make_shared<UIBarButtonItem>(static_cast<UIBarButtonSystemItem>(systemItem), std::weak_ptr<void>(),
                                                 nullptr);
    });
    read.number("width", [&](double width) {
        // A width alone makes a fixed space, so {width: 12} gives a gap of 12 points; after a
        // systemItem it sets the width of that item instead.
        if (!item) item = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::FixedSpace, std::weak_ptr<void>(), nullptr);
        item->setWidth(width);
    });
    read.text("title", [&](const std::string& title) {
        item = std::make_shared<UIBarButtonItem>(title, UIBarButtonItemStyle::Bordered, std::weak_ptr<void>(), nullptr);
    });
    read.image("image", [&](UIImageRef image) {
        item = std::make_shared<UIBarButtonItem>(image, UIBarButtonItemStyle::Plain, std::weak_ptr<void>(), nullptr);
    });
    // A tag makes no item by itself, and it is read last so that it lands on the item that is
    // returned.
    if (item) read.number("tag", [&](double tag) { item->setTag(static_cast<int>(tag)); });
    return item;
}

void applyToolbar(UIToolbar& toolbar, const Reader& read) {
    read.number("barStyle", [&](double style) { toolbar.setBarStyle(static_cast<UIBarStyle>(style)); });
    const Value items = read.description().get("items");
    // Without an array the toolbar keeps the items it has, whereas an empty array goes on to
    // setItems() as an empty list.
    if (!items.isArray()) return;
    std::vector<UIBarButtonItemRef> made;
    for (const Value& entry : *items.array()) {
        // Entries that are no dictionary, or from which makeBarItem() gets nothing, are left out;
        // the others keep their order.
        if (!entry.isDict()) continue;
        if (auto item = makeBarItem(Reader(*entry.dict()))) made.push_back(item);
    }
    toolbar.setItems(made);
}

// Runs the block if the view is a T or derives from it. Callers spell out T because it cannot be
// deduced from a lambda passed for a std::function.
template <class T>
void when(UIView& view, const std::function<void(T&)>& apply) {
    if (auto typed = dynamic_cast<T*>(&view)) apply(*typed);
}

using Maker = std::function<std::shared_ptr<UIView>(const Dict&)>;

// Made on the first call and then kept, so lookups share one table. A class added here becomes
// known to makeView(), but properties of its own also need a block in apply().
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> kMakers{
        {"UIView", [](const Dict&) { return std::make_shared<UIView>(); }},
        {"UILabel", [](const Dict&) { return std::make_shared<UILabel>(); }},
        {"UIButton",
         [](const Dict& description) {
             // The type is an argument of the factory and apply() does not read it, so it has to
             // be taken from the description now.
             return UIButton::buttonWithType(static_cast<UIButtonType>(description.get("buttonType").intValue()));
         }},
        {"UIImageView", [](const Dict&) { return std::make_shared<UIImageView>(); }},
        {"UITextField", [](const Dict&) { return std::make_shared<UITextField>(); }},
        {"UITextView", [](const Dict&) { return std::make_shared<UITextView>(); }},
        {"UISwitch", [](const Dict&) { return std::make_shared<UISwitch>(); }},
        {"UISlider", [](const Dict&) { return std::make_shared<UISlider>(); }},
        {"UIProgressView", [](const Dict&) { return std::make_shared<UIProgressView>(); }},
        {"UIActivityIndicatorView",
         [](const Dict& description) {
             return std::make_shared<UIActivityIndicatorView>(
                 static_cast<UIActivityIndicatorViewStyle>(description.get("style").intValue()));
         }},
        {"UIPageControl", [](const Dict&) { return std::make_shared<UIPageControl>(); }},
        {"UISearchBar", [](const Dict&) { return std::make_shared<UISearchBar>(); }},
        {"UIScrollView", [](const Dict&) { return std::make_shared<UIScrollView>(); }},
        {"UITableView",
         [](const Dict& description) {
             // The frame can start empty because apply() sets it from the file later; the style
             // has to be given here.
             return std::make_shared<UITableView>(CGRect{},
                                                  static_cast<UITableViewStyle>(description.get("style").intValue()));
         }},
        {"UITableViewCell", [](const Dict&) { return std::make_shared<UITableViewCell>(); }},
        {"UIToolbar", [](const Dict&) { return std::make_shared<UIToolbar>(); }},
        {"UINavigationBar", [](const Dict&) { return std::make_shared<UINavigationBar>(); }},
    };
    return kMakers;
}

// Tries one pairing of view and delegate type. False means that the pairing does not fit and
// nothing was changed, so the caller can go on to the next.
template <class Delegate, class View>
bool setDelegateOf(UIResponder& source, const std::shared_ptr<UIResponder>& destination) {
    auto view = dynamic_cast<View*>(&source);
    if (!view) return false;
    auto delegate = std::dynamic_pointer_cast<Delegate>(destination);
    // A null destination also casts to a null delegate; it is let through and clears the view's
    // delegate. An object of the wrong type is refused.
    if (destination && !delegate) return false;
    view->setDelegate(delegate);
    return true;
}

}  // namespace

// Null is an ordinary answer here: UINib::build() then moves on to its next choice of class.
std::shared_ptr<UIView> NibProperties::makeView(const std::string& className, const Dict& description) {
    auto found = makers().find(className);
    return found == makers().end() ? nullptr : found->second(description);
}

void NibProperties::apply(UIView& view, const Dict& description) {
    const Reader read(description);
    applyView(view, read);
    when<UILabel>(view, [&](UILabel& label) { applyLabel(label, read); });
    when<UIButton>(view, [&](UIButton& button) { applyButton(button, read); });
    when<UIImageView>(view, [&](UIImageView& imageView) {
        read.image("image", [&](UIImageRef image) { imageView.setImage(image); });
        read.image("highlightedImage", [&](UIImageRef image) { imageView.setHighlightedImage(image); });
    });
    when<UITextField>(view, [&](UITextField& field) {
        read.text("text", [&](const std::string& text) { field.setText(text); });
        read.text("placeholder", [&](const std::string& text) { field.setPlaceholder(text); });
        read.flag("secureTextEntry", [&](bool secure) { field.setSecureTextEntry(secure); });
        read.number("borderStyle", [&](double style) { field.setBorderStyle(static_cast<UITextBorderStyle>(style)); });
        if (auto font = read.font()) field.setFont(*font);
    });
    when<UITextView>(view, [&](UITextView& textView) {
        read.text("text", [&](const std::string& text) { textView.setText(text); });
        read.flag("editable", [&](bool editable) { textView.setEditable(editable); });
        if (auto font = read.font()) textView.setFont(*font);
    });
    when<UISwitch>(view, [&](UISwitch& toggle) { read.flag("on", [&](bool on) { toggle.setOn(on); }); });
    when<UISlider>(view, [&](UISlider& slider) {
        // Both bounds go in before the value, so that setValue() meets the file's range and not
        // the slider's initial one: with maximum 10 and value 5, the 10 is in place before the 5
        // arrives.
        read.number("minimumValue", [&](double value) { slider.setMinimumValue(static_cast<float>(value)); });
        read.number("maximumValue", [&](double value) { slider.setMaximumValue(static_cast<float>(value)); });
        read.number("value", [&](double value) { slider.setValue(static_cast<float>(value)); });
    });
    when<UIProgressView>(view, [&](UIProgressView& progress) {
        read.number("progress", [&](double value) { progress.setProgress(static_cast<float>(value)); });
    });
    when<UIActivityIndicatorView>(view, [&](UIActivityIndicatorView& spinner) {
        read.flag("hidesWhenStopped", [&](bool hides) { spinner.setHidesWhenStopped(hides); });
    });
    when<UIScrollView>(view, [&](UIScrollView& scrollView) { applyScrollView(scrollView, read); });
    when<UITableView>(view, [&](UITableView& table) {
        read.number("rowHeight", [&](double height) { table.setRowHeight(height); });
        read.number("separatorStyle", [&](double style) {
            table.setSeparatorStyle(static_cast<UITableViewCellSeparatorStyle>(style));
        });
    });
    when<UITableViewCell>(view, [&](UITableViewCell& cell) {
        read.text("reuseIdentifier", [&](const std::string& identifier) { cell.setReuseIdentifier(identifier); });
        read.number("selectionStyle", [&](double style) {
            cell.setSelectionStyle(static_cast<UITableViewCellSelectionStyle>(style));
        });
    });
    when<UIToolbar>(view, [&](UIToolbar& toolbar) { applyToolbar(toolbar, read); });
    when<UINavigationBar>(view, [&](UINavigationBar& bar) {
        read.number("barStyle", [&](double style) { bar.setBarStyle(static_cast<UIBarStyle>(style)); });
        read.text("title", [&](const std::string& title) {
            // This pushes a new item and does not rename one, so applying a title twice to the
            // same bar pushes two items.
            bar.pushNavigationItem(std::make_shared<UINavigationItem>(title));
        });
    });
}

// False tells UINib::connect() that the outlet was not handled, and it then asks the source for
// its own declared outlets. A false return must therefore leave the source unchanged.
bool NibProperties::connectPlatformOutlet(UIResponder& source, const std::string& outlet,
                                          const std::shared_ptr<UIResponder>& destination) {
    if (outlet == "dataSource") {
        auto table = dynamic_cast<UITableView*>(&source);
        auto dataSource = std::dynamic_pointer_cast<UITableViewDataSource>(destination);
        // As with delegates, a null destination is accepted and clears the data source.
        if (!table || (destination && !dataSource)) return false;
        table->setDataSource(dataSource);
        return true;
    }
    if (outlet != "delegate") return false;
    // The first pairing that fits wins, and || stops there. The table stands before the scroll
    // view so that a table's delegate is tried as a UITableViewDelegate first; an object that is
    // just a UIScrollViewDelegate still gets its chance in the second try.
    return setDelegateOf<UITableViewDelegate, UITableView>(source, destination) ||
           setDelegateOf<UIScrollViewDelegate, UIScrollView>(source, destination) ||
           setDelegateOf<UITextFieldDelegate, UITextField>(source, destination) ||
           setDelegateOf<UITextViewDelegate, UITextView>(source, destination) ||
           setDelegateOf<UISearchBarDelegate, UISearchBar>(source, destination);
}

}  // namespace velora::platform::ui
