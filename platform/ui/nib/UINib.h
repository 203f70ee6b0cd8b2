#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// An interface file of the resource folder ("<name>.nib"): a property list
// that describes views and how they connect to the file's owner and to each
// other.
//
//   objects      the top-level views, in order (the first and the last
//                top-level object of the file are the first and last here);
//                each a dictionary:
//     class        a class of the platform ("UIView", "UIButton", ...) that
//                  the view is made of when `customClass` is not registered;
//                  those of the parts above the toolkit ("UIWebView") are
//                  registered with registerClass as those parts load
//     customClass  a class of the program's, registered with registerClass
//     id           a name for the connections
//     frame        "{{x, y}, {w, h}}"; tag, hidden, alpha, backgroundColor
//                  ("r g b a" from 0 to 1), userInteractionEnabled,
//                  autoresizingMask, contentMode, clipsToBounds,
//                  accessibilityLabel; and what the class shows (see
//                  NibProperties)
//     subviews     views inside, back to front
//   connections  each a dictionary, in order:
//     {source, outlet, destination}       sets the source's outlet
//     {source, action, target, event}     connects a control's event
//                  ("touchUpInside" unless given) to the target's action
//   where "owner" names the file's owner.
//
// Loading builds the views, makes the connections and then tells every
// view of the file that takes connections awakeFromNib. An outlet that the
// source does not declare (or of another type), or an action the target
// does not declare, is left unconnected with a console line: one file may
// serve owners of several classes. A damaged file, an unknown class or an
// object name that names nothing raises NSInternalInconsistencyException.
//
// Main thread only.
class UINib {
public:
    using Factory = std::function<std::shared_ptr<UIView>()>;

    static constexpr const char* kOwnerName = "owner";

    // Null when the resource folder has no interface file of that name.
    static std::shared_ptr<UINib> nibWithNibName(const std::string& name);
    // Views of a class of the program's: made with `factory` where a file
    // names the class as its custom class.
    static void registerClass(const std::string& className, Factory factory);

    const std::string& name() const { return name_; }
    // Builds the file's views, connects them with `owner` (may be null) as
    // the file's owner and answers the top-level views.
    std::vector<std::shared_ptr<UIView>> instantiateWithOwner(const std::shared_ptr<UIResponder>& owner) const;

    // The platform's loadNibNamed:owner:options: of the main bundle: raises
    // NSInternalInconsistencyException when there is no such file.
    static std::vector<std::shared_ptr<UIView>> loadNibNamed(const std::string& name,
                                                             const std::shared_ptr<UIResponder>& owner);

private:
    UINib(std::string name, DictRef contents) : name_(std::move(name)), contents_(std::move(contents)) {}

    std::string name_;
    DictRef contents_;

    static std::map<std::string, Factory>& factories();
    // A view of a class registered with registerClass; null for another.
    static std::shared_ptr<UIView> makeRegistered(const std::string& className);
    std::shared_ptr<UIView> build(const Value& description,
                                  std::map<std::string, std::shared_ptr<UIResponder>>& objects,
                                  std::vector<std::shared_ptr<UIView>>& built) const;
    void connect(const Dict& connection, const std::map<std::string, std::shared_ptr<UIResponder>>& objects) const;
};

}  // namespace velora::platform::ui
