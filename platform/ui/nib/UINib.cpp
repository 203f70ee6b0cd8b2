/*
 * Loads interface files and turns them into connected views. nibWithNibName() reads a file into a
 * dictionary, and instantiateWithOwner() works through it in three passes: build() makes the view
 * trees and records the named objects, connect() joins outlets and actions through those names,
 * and awakeFromNib() runs last. Classes from outside the platform are found only if they were
 * registered before the load. A static initialiser also hands UIViewController a loader that takes
 * the same path.
 */
#include "platform/ui/nib/UINib.h"

#include "platform/foundation/Array.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/controls/NibConnections.h"
#include "platform/ui/nib/NibProperties.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/controls/UIControl.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/tables/UITableViewCell.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

using Objects = std::map<std::string, std::shared_ptr<UIResponder>>;

// The controllers below load their views through this reader.
[[maybe_unused]] const bool kLoadsControllersViews = [] {
    // Runs during static initialisation, which the bool exists to trigger. The loader answers
    // false when the bundle has no such file, while a damaged file throws. The list of top-level
    // views is dropped here, so the owner gets hold of them through the file's connections.
    UIViewController::setNibLoader([](const std::string& name, const std::shared_ptr<UIResponder>& owner) {
        const auto nib = UINib::nibWithNibName(name);
        if (nib) nib->instantiateWithOwner(owner);
        return nib != nullptr;
    });
    return true;
}();

UIControlEvents eventNamed(const std::string& name) {
    static const std::map<std::string, UIControlEvents> kEvents{
        {"touchDown", UIControlEventTouchDown},
        {"touchDownRepeat", UIControlEventTouchDownRepeat},
        {"touchDragInside", UIControlEventTouchDragInside},
        {"touchDragOutside", UIControlEventTouchDragOutside},
        {"touchUpInside", UIControlEventTouchUpInside},
        {"touchUpOutside", UIControlEventTouchUpOutside},
        {"touchCancel", UIControlEventTouchCancel},
        {"valueChanged", UIControlEventValueChanged},
        {"editingDidBegin", UIControlEventEditingDidBegin},
        {"editingChanged", UIControlEventEditingChanged},
        {"editingDidEnd", UIControlEventEditingDidEnd},
        {"editingDidEndOnExit", UIControlEventEditingDidEndOnExit},
    };
    auto found = kEvents.find(name);
    // Throwing stops the load at a misspelt event, which would otherwise leave a control that does
    // not respond.
    if (found == kEvents.end()) throw Exception(NSInternalInconsistencyException, "Unknown control event " + name);
    return found->second;
}

// An unknown name throws, but the result can still be null: the owner is stored under its name
// even when there is none.
std::shared_ptr<UIResponder> objectNamed(const Objects& objects, const std::string& name, const std::string& nib) {
    auto found = objects.find(name);
    if (found == objects.end()) {
        throw Exception(NSInternalInconsistencyException, "The interface file " + nib + " names no object " + name);
    }
    return found->second;
}

// The connections an object declares, collected once per load.
NibConnections declaredBy(UIResponder& object) {
    NibConnections connections;
    // An object that is not NibConnectable leaves the set as it was made, with nothing declared in
    // it.
    if (auto connectable = dynamic_cast<NibConnectable*>(&object)) connectable->declareNibConnections(connections);
    return connections;
}

}  // namespace

std::map<std::string, UINib::Factory>& UINib::factories() {
    // Created on first use, so a registration that runs before main() finds the map ready.
    static auto* registered = new std::map<std::string, Factory>();  // lives until exit
    return *registered;
}

std::shared_ptr<UIView> UINib::makeRegistered(const std::string& className) {
    const auto factory = factories().find(className);
    return factory == factories().end() ? nullptr : factory->second();
}

void UINib::registerClass(const std::string& className, Factory factory) {
    assertMainThread();
    // Registering a name again replaces its earlier factory.
    factories()[className] = std::move(factory);
}

std::shared_ptr<UINib> UINib::nibWithNibName(const std::string& name) {
    auto path = ResourceBundle::mainBundle().pathForResource(name, "nib");
    // A missing file gives null and an unreadable one throws, so callers can treat absence as a
    // normal case; loadNibNamed() turns it into an exception.
    if (!path) return nullptr;
    ErrorRef error;
    const Value contents = PropertyList::readFromFile(*path, &error);
    if (!contents.isDict()) {
        throw Exception(NSInternalInconsistencyException, "The interface file " + name + " could not be read");
    }
    return std::shared_ptr<UINib>(new UINib(name, contents.dict()));
}

std::vector<std::shared_ptr<UIView>> UINib::loadNibNamed(const std::string& name,
                                                         const std::shared_ptr<UIResponder>& owner) {
    auto nib = nibWithNibName(name);
    if (!nib) throw Exception(NSInternalInconsistencyException, "Could not load NIB with name '" + name + "'");
    return nib->instantiateWithOwner(owner);
}

std::vector<std::shared_ptr<UIView>> UINib::instantiateWithOwner(const std::shared_ptr<UIResponder>& owner) const {
    assertMainThread();
    Objects objects;
    // Stored even when null, so that connections naming the owner still resolve and connect() can
    // decide what to do.
    objects[kOwnerName] = owner;
    std::vector<std::shared_ptr<UIView>> built;
    std::vector<std::shared_ptr<UIView>> topLevel;
    const Value descriptions = contents_->get("objects");
    if (descriptions.isArray()) {
        for (const Value& description : *descriptions.array()) topLevel.push_back(build(description, objects, built));
    }
    // Connections wait until all the trees stand, so one can name a view described later in the
    // file.
    const Value connections = contents_->get("connections");
    if (connections.isArray()) {
        for (const Value& connection : *connections.array()) {
            if (connection.isDict()) connect(*connection.dict(), objects);
        }
    }
    // The connections are made by now, so awakeFromNib() can use the outlets. `built` lists
    // parents before their subviews: a view A holding B, followed by C, wakes as A, B, C. The
    // owner is not added to it.
    for (const auto& view : built) {
        if (auto connectable = dynamic_cast<NibConnectable*>(view.get())) connectable->awakeFromNib();
    }
    return topLevel;
}

namespace {

// A cell's own views stand in its content view, which moves aside for the
// editing controls.
UIView& parentOfSubviews(UIView& view) {
    if (auto* cell = dynamic_cast<UITableViewCell*>(&view)) return *cell->contentView();
    return view;
}

}  // namespace

std::shared_ptr<UIView> UINib::build(const Value& description, Objects& objects,
                                     std::vector<std::shared_ptr<UIView>>& built) const {
    if (!description.isDict()) {
        throw Exception(NSInternalInconsistencyException, "The interface file " + name_ + " has a damaged object");
    }
    const Dict& entries = *description.dict();
    const std::string className = entries.get("class").stringValue();
    std::shared_ptr<UIView> view;
    // The custom class is tried first, among the registered classes and then the platform's. If
    // neither knows it, `class` decides: an unregistered "Badge" with class "UIView" is logged and
    // becomes a plain UIView.
    if (const Value custom = entries.get("customClass"); custom.isString()) {
        view = makeRegistered(custom.string());
        // A class of the platform's own may stand as the custom class of a plain view.
        if (!view && !(view = NibProperties::makeView(custom.string(), entries))) {
            ConsoleLog::write("Unknown class " + custom.string() + " in Interface Builder file.");
        }
    }
    if (!view) view = NibProperties::makeView(className, entries);
    if (!view) view = makeRegistered(className);
    if (!view) {
        throw Exception(NSInternalInconsistencyException,
                        "The interface file " + name_ + " names the unknown class " + className);
    }
    // Properties go in before the subviews, so a parent has its frame by the time they are added.
    NibProperties::apply(*view, entries);
    // If two objects share an id, the later one replaces the earlier in the map.
    if (const Value id = entries.get("id"); id.isString()) objects[id.string()] = view;
    built.push_back(view);
    if (const Value subviews = entries.get("subviews"); subviews.isArray()) {
        UIView& parent = parentOfSubviews(*view);
        for (const Value& subview : *subviews.array()) parent.addSubview(build(subview, objects, built));
    }
    return view;
}

void UINib::connect(const Dict& connection, const Objects& objects) const {
    const std::shared_ptr<UIResponder> source = objectNamed(objects, connection.get("source").stringValue(), name_);
    // Null means the connection starts at the owner and the load has none, so there is nothing to
    // connect.
    if (!source) return;
    if (const Value outlet = connection.get("outlet"); outlet.isString()) {
        const auto destination = objectNamed(objects, connection.get("destination").stringValue(), name_);
        // The platform's outlets get the first try; the source's own declarations are asked when
        // this returns false.
        if (NibProperties::connectPlatformOutlet(*source, outlet.string(), destination)) return;
        UIResponder& sourceObject = *source;
        // A file serves owners of several classes (the blank detail page
        // loads the home screen's): a connection one of them lacks is left
        // out, traced only when the log level asks.
        if (!declaredBy(sourceObject).connectOutlet(outlet.string(), destination)) {
            ConsoleLog::debug("[<" + unqualifiedClassName(typeid(sourceObject)) + "> setValue:forUndefinedKey:]: " +
                              name_ + " connects no outlet " + outlet.string() + " of this class");
        }
        return;
    }
    const std::string action = connection.get("action").stringValue();
    auto control = std::dynamic_pointer_cast<UIControl>(source);
    const auto target = objectNamed(objects, connection.get("target").stringValue(), name_);
    // Checked before the missing target below, so such a file fails even when it is loaded without
    // an owner.
    if (!control) {
        throw Exception(NSInternalInconsistencyException,
                        "The interface file " + name_ + " connects " + action + " from a view that is no control");
    }
    // Loaded without an owner, the owner's actions have no target.
    if (!target) return;
    UIResponder& targetObject = *target;
    // Kept in a variable because actionNamed() returns a pointer, which must stay valid until
    // addTarget() has read the action through it.
    const NibConnections declared = declaredBy(targetObject);
    const UIControl::Action* call = declared.actionNamed(action);
    if (!call) {
        ConsoleLog::debug("-[" + unqualifiedClassName(typeid(targetObject)) + " " + action + "]: " + name_ +
                          " connects an action this class does not have");
        return;
    }
    const Value event = connection.get("event");
    // A connection that gives no event as text acts on touchUpInside, the usual event of a tapped
    // button.
    control->addTarget(target, *call, eventNamed(event.isString() ? event.string() : "touchUpInside"));
}

}  // namespace velora::platform::ui
