#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

// When the user was last asked, or last recommended the application: a user
// default per mobile number ("CloudsRecommendData_" and the number) holding
// "IsCloudsRecommend" ("YES" or "NO") and "RecommendTime", a local time in
// kTimeFormat read on the run loop's clock. Main thread.
class RecommendRecord {
public:
    static constexpr const char* kKeyPrefix = "CloudsRecommendData_";
    static constexpr const char* kIsRecommendKey = "IsCloudsRecommend";
    static constexpr const char* kTimeKey = "RecommendTime";
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";

    static std::string key();
    // A mutable copy; empty when there is none.
    static DictRef read();
    // "YES" or "NO" with the current time.
    static void write(const std::string& isRecommend);
    static std::string now();
};

}  // namespace velora::app
