#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/controls/UIControl.h"
#include "platform/ui/UIResponder.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The outlets and actions an object offers to the interface files that name
// it (as their owner, or as an object of their own class): each outlet a
// field that a file's object is put into, each action a call a file's
// control is connected to. Objects declare them in
// NibConnectable::declareNibConnections; the loader (UINib) then connects
// what the file names. An outlet takes an object of its field's type or
// derived from it; anything else is refused.
//
// A plain value, filled and read on the main thread during a load.
class NibConnections {
public:
    using Setter = std::function<bool(const std::shared_ptr<UIResponder>& object)>;

    template <class T>
    void outlet(const std::string& name, std::shared_ptr<T>& field) {
        outlets_[name] = [&field](const std::shared_ptr<UIResponder>& object) {
            auto typed = std::dynamic_pointer_cast<T>(object);
            if (object && !typed) return false;
            field = std::move(typed);
            return true;
        };
    }
    // An outlet the object does not own (a delegate).
    template <class T>
    void outlet(const std::string& name, std::weak_ptr<T>& field) {
        outlets_[name] = [&field](const std::shared_ptr<UIResponder>& object) {
            auto typed = std::dynamic_pointer_cast<T>(object);
            if (object && !typed) return false;
            field = typed;
            return true;
        };
    }
    // An outlet set through a call of the object's own.
    void outlet(const std::string& name, Setter setter) { outlets_[name] = std::move(setter); }
    void action(const std::string& name, UIControl::Action action) { actions_[name] = std::move(action); }

    // The loader's side. False for an outlet not declared or an object of
    // the wrong type.
    bool connectOutlet(const std::string& name, const std::shared_ptr<UIResponder>& object) const;
    // Null for an action not declared.
    const UIControl::Action* actionNamed(const std::string& name) const;

private:
    std::map<std::string, Setter> outlets_;
    std::map<std::string, UIControl::Action> actions_;
};

// An object that interface files connect outlets and actions to: a view
// controller owning a file, or a view of a class of the program's own.
class NibConnectable {
public:
    virtual ~NibConnectable() = default;

    // A subclass declares its own and those of its base class.
    virtual void declareNibConnections(NibConnections& /*connections*/) {}
    // Called once every outlet and action of the file is connected.
    virtual void awakeFromNib() {}
};

}  // namespace velora::platform::ui
