#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// How the file-manager screens speak through the shared overlay
// (YBProgressShow) and when they count as online. Main thread only.
class FileManagerNotice {
public:
    static constexpr int kTextMode = 4;
    static constexpr int kSpinnerMode = 0;

    FileManagerNotice() = delete;

    // Online: the internet can be reached and the session was not restored
    // offline; asked afresh at every call.
    static bool isOnline();
    // A text that lets touches through and goes after a second, over `view`.
    static void timed(const std::string& text, const std::shared_ptr<UIView>& view);
    // A spinner with the text that swallows touches until the outcome
    // replaces it or the overlay hides, over `view`.
    static void busy(const std::string& text, const std::shared_ptr<UIView>& view);
};

}  // namespace velora::app
