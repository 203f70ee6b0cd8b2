#pragma once

#include <functional>
#include <string>

namespace velora::platform {

// A connection to the platform's system log, written through syslog(3).
// Levels are the system log's priorities (0 emergency ... 7 debug). Tests
// replace the sink to see what would be logged. Thread-safe.
class SystemLog {
public:
    static constexpr int kLevelCritical = 2;
    static constexpr int kLevelError = 3;
    static constexpr int kLevelWarning = 4;
    static constexpr int kLevelNotice = 5;

    using Sink = std::function<void(const std::string& facility, int level, const std::string& message)>;

    explicit SystemLog(std::string facility) : facility_(std::move(facility)) {}

    const std::string& facility() const { return facility_; }
    void log(int level, const std::string& message) const;

    // nullptr brings back syslog(3).
    static void setSink(Sink sink);

private:
    std::string facility_;
};

}  // namespace velora::platform
