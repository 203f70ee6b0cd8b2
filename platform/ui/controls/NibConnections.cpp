/*
 * Looks up by name what an object declared for its interface file. A name not declared is answered
 * with false or null and adds no entry.
 */
#include "platform/ui/controls/NibConnections.h"

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

bool NibConnections::connectOutlet(const std::string& name, const std::shared_ptr<UIResponder>& object) const {
    auto found = outlets_.find(name);
    return found != outlets_.end() && found->second(object);
}

const UIControl::Action* NibConnections::actionNamed(const std::string& name) const {
    auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : &found->second;
}

}  // namespace velora::platform::ui
