/*
 * Keeps written text by place and revision; find and keep mark a form as used, and dropUnused
 * removes the unmarked ones and clears the other marks for the next write.
 */
#include "platform/foundation/KeyedArchiveFragments.h"

#include <iterator>

namespace velora::platform {

const std::string* KeyedArchiveFragments::find(const Object& object, int depth, int level, std::uint64_t revision) {
    auto found = forms_.find(Place{&object, depth, level});
    // An outdated form stays unmarked, so it goes at the next dropUnused unless keep replaces it.
    if (found == forms_.end() || found->second.revision != revision) return nullptr;
    found->second.used = true;
    return &found->second.text;
}

void KeyedArchiveFragments::keep(const Object& object, int depth, int level, std::uint64_t revision,
                                 std::string text) {
    forms_[Place{&object, depth, level}] = Form{revision, std::move(text), true};
}

void KeyedArchiveFragments::dropUnused() {
    for (auto form = forms_.begin(); form != forms_.end();) {
        if (!form->second.used) {
            form = forms_.erase(form);
        } else {
            form->second.used = false;
            ++form;
        }
    }
}

}  // namespace velora::platform
