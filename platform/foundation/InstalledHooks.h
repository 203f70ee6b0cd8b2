#pragma once

#include <functional>
#include <utility>

namespace velora::platform {

// The functions a higher layer installs for a lower one that may not include
// it: one set per Hooks type, kept for the program's life. A call whose
// function is unset does nothing (or gives back the caller's default). Main
// thread.
template <typename Hooks>
class InstalledHooks {
public:
    InstalledHooks() = delete;

    static void install(Hooks hooks) { installed() = std::move(hooks); }

    // `pick` names the function among the hooks: a member pointer, or
    // std::identity when the hooks are one function.
    template <typename Pick, typename... Args>
    static void call(Pick pick, Args&&... args) {
        if (const auto& function = std::invoke(pick, installed())) function(std::forward<Args>(args)...);
    }

    template <typename Result, typename Pick, typename... Args>
    static Result callOr(Result unset, Pick pick, Args&&... args) {
        const auto& function = std::invoke(pick, installed());
        return function ? function(std::forward<Args>(args)...) : std::move(unset);
    }

private:
    static Hooks& installed() {
        static Hooks hooks;
        return hooks;
    }
};

}  // namespace velora::platform
