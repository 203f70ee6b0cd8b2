#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A rectangle of the headless screen: its frame in the superview's points and
// its place in the view tree. Nothing is drawn; the geometry and content are
// kept so that tests can drive and check screens.
//
// Views live in std::shared_ptr (make them with std::make_shared): a superview
// owns its subviews, a subview only refers back to its superview. Like the
// platform's views they belong to the main thread.
class UIView : public std::enable_shared_from_this<UIView> {
public:
    explicit UIView(CGRect frame = {});
    virtual ~UIView() = default;
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame) { frame_ = frame; }
    // The view's own space: its origin at zero, the frame's size.
    CGRect bounds() const { return {{}, frame_.size}; }

    // Back to front.
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // Null for a view that is in no tree.
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    // Puts `view` in front of the other subviews, taking it from its former
    // superview. Raises NSInvalidArgumentException for the view itself or one
    // of its ancestors, which would make the tree a cycle.
    void addSubview(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }

    // Whether a touch can reach the view: it and every ancestor are shown and
    // take interaction.
    bool isReachableByTouch() const;

private:
    CGRect frame_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIView> superview_;
    bool hidden_ = false;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;

    bool isSelfOrAncestorOf(const UIView& view) const;
};

}  // namespace velora::platform::ui
