// The recommend record read back from the user defaults, any property list
// as the stored value: the home screen's interval check reads its flag and
// its time, and a stored time it can read is weighed against now (an alert
// it raises is dismissed again). Files live in a scratch data folder.
#include <cstdint>

#include "Classes/sharing/CloudsRecommendManagement.h"
#include "Classes/sharing/RecommendRecord.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/alerts/UIAlertView.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::app;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("recommend-record");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Value stored = PropertyList::valueFromData(Bytes(data, data + size));
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (stored) {
        defaults.setObject(stored, RecommendRecord::key());
    } else {
        defaults.removeObjectForKey(RecommendRecord::key());
    }
    CloudsRecommendManagement::shareCloudsRecommendManagement().cloudsRecommendEvent(true);
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    return 0;
}
