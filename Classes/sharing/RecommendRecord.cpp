/*
 * Keeps the recommendation record in the standard user defaults, replacing the whole dictionary on
 * each write.
 */
#include "Classes/sharing/RecommendRecord.h"

#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"

namespace velora::app {

// Without a mobile number the key is the bare prefix, so all such sessions share one record.
std::string RecommendRecord::key() { return kKeyPrefix + Config::getInstance().strMobileNumber().value_or(""); }

DictRef RecommendRecord::read() {
    const DictRef stored = UserDefaults::standardUserDefaults().dictionaryForKey(key());
    // Callers get an empty dictionary, not null.
    return stored ? stored : Dict::make();
}

void RecommendRecord::write(const std::string& isRecommend) {
    UserDefaults::standardUserDefaults().setObject(Dict::make({{kIsRecommendKey, isRecommend}, {kTimeKey, now()}}),
                                                   key());
}

std::string RecommendRecord::now() { return DateFormatter(kTimeFormat).stringFromNow(); }

}  // namespace velora::app
