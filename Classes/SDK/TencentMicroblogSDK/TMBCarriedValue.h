#pragma once

#include <memory>

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A caller's target or operation carried in a parameter dictionary beside
// texts and pictures. Immutable.
template <class T>
class TMBCarriedValue : public Object {
public:
    explicit TMBCarriedValue(T carried) : carried_(std::move(carried)) {}
    static Value value(T carried) { return Value(std::make_shared<TMBCarriedValue>(std::move(carried))); }
    // The value carried under that dictionary entry, or an empty one.
    static T from(const Value& entry) {
        const auto held = entry.objectAs<TMBCarriedValue>();
        return held ? held->carried_ : T{};
    }

    const T& carried() const { return carried_; }

private:
    T carried_;
};

}  // namespace velora::app
