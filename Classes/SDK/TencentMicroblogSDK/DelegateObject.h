#pragma once

#include <memory>

#include "Classes/Namespace.h"

namespace velora::app {

// A callback target held without owning it, so that the engine's request
// records can name a caller that may be gone by the time the reply comes.
class DelegateObject {
public:
    DelegateObject() = default;
    explicit DelegateObject(std::weak_ptr<void> delegate) : delegate_(std::move(delegate)) {}

    std::shared_ptr<void> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }
    // Whether it names this object, also while that object is being
    // destroyed; an empty pointer names nothing.
    bool holds(const std::weak_ptr<void>& object) const {
        const std::weak_ptr<void> none;
        const bool empty = !object.owner_before(none) && !none.owner_before(object);
        return !empty && !delegate_.owner_before(object) && !object.owner_before(delegate_);
    }

private:
    std::weak_ptr<void> delegate_;
};

}  // namespace velora::app
