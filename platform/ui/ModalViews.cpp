/*
 * Collects the modal views by asking the registered listers anew at each call, so no list of views
 * is kept here that could go stale.
 */
#include "platform/ui/ModalViews.h"

#include <algorithm>
#include <map>

#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Ordered by stacking from low to high, which makes shown run back to front. Listers of equal
// stacking keep the order they were added in.
std::multimap<int, ModalViews::Lister>& listers() {
    static auto* added = new std::multimap<int, ModalViews::Lister>();  // lives until exit
    return *added;
}

}  // namespace

void ModalViews::addLister(int stacking, Lister lister) { listers().emplace(stacking, std::move(lister)); }

std::vector<std::shared_ptr<UIView>> ModalViews::shown() {
    std::vector<std::shared_ptr<UIView>> views;
    for (const auto& [stacking, lister] : listers()) {
        for (auto& view : lister()) views.push_back(std::move(view));
    }
    return views;
}

bool ModalViews::isShown(const UIView& view) {
    const auto views = shown();
    return std::any_of(views.begin(), views.end(), [&](const auto& shownView) { return shownView.get() == &view; });
}

}  // namespace velora::platform::ui
