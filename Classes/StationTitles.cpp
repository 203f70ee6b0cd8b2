/*
 * Carries titles from any thread to the main loop and limits how often they print. offer keeps
 * only the newest title and posts showLatest, which prints it or sets a timer for the next turn;
 * flush prints one still waiting.
 */
#include "Classes/StationTitles.h"

#include "Classes/ShownValue.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

StationTitles::~StationTitles() {
    if (turnTimer_) turnTimer_->invalidate();
}

// One show waits on the main loop at a time, however fast titles come.
void StationTitles::offer(const std::string& title) {
    {
        std::lock_guard lock(mutex_);
        latest_ = title;
        if (showPosted_) return;
        showPosted_ = true;
    }
    performOnMain([weak = weak_from_this()] {
        if (auto self = weak.lock()) self->showLatest();
    });
}

void StationTitles::showLatest() {
    std::optional<std::string> title;
    {
        std::lock_guard lock(mutex_);
        // Cleared under the same lock that reads the title, so a later offer posts a new show.
        showPosted_ = false;
        title = latest_;
    }
    if (!title || title == shown_) return;
    if (Clock::current().now() >= nextTurn_) {
        show(*title);
    } else if (!turnTimer_ || !turnTimer_->isValid()) {
        // One timer is enough: it reads latest_ when it fires.
        turnTimer_ = RunLoop::main().performAt(nextTurn_, [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->showLatest();
        });
    }
}

void StationTitles::flush() {
    if (turnTimer_) turnTimer_->invalidate();
    std::optional<std::string> title;
    {
        std::lock_guard lock(mutex_);
        title = latest_;
    }
    if (title && title != shown_) show(*title);
}

void StationTitles::show(const std::string& title) {
    out_ << "title " << ShownValue::decodedText(title) << std::endl;
    shown_ = title;
    // At 4 a second, the next turn is 0.25 s away.
    nextTurn_ = Clock::current().now() + seconds(1.0 / kPerSecond);
}

}  // namespace velora::app
