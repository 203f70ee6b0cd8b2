#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The titles a station announces, as the printed run shows them: each one
// that differs from the last shown, at most kPerSecond a second on the run
// loop's clock; titles that come faster give way to the latest, which shows
// when its turn comes. A station sending a new title in every block thus
// cannot flood the output. Make it shared: its turns reach it weakly.
class StationTitles : public std::enable_shared_from_this<StationTitles> {
public:
    static constexpr int kPerSecond = 4;

    explicit StationTitles(std::ostream& out) : out_(out) {}
    ~StationTitles();
    StationTitles(const StationTitles&) = delete;
    StationTitles& operator=(const StationTitles&) = delete;

    // Any thread; titles are printed on the main one.
    void offer(const std::string& title);
    // Main thread: shows the latest title at once if it has not shown.
    void flush();

private:
    std::ostream& out_;
    std::mutex mutex_;
    std::optional<std::string> latest_;
    bool showPosted_ = false;
    // The main thread's only.
    std::optional<std::string> shown_;
    TimePoint nextTurn_{};
    TimerRef turnTimer_;

    void showLatest();
    void show(const std::string& title);
};

}  // namespace velora::app
