/*
 * Passes each text to a handler kept in a function-local static, which starts out empty, so show
 * works before any setShower call.
 */
#include "Classes/filemanager/TimedNotice.h"

#include "platform/foundation/ConsoleLog.h"
#include "Classes/Namespace.h"

namespace velora::app {

TimedNotice::Shower& TimedNotice::shower() {
    static Shower installed;
    return installed;
}

void TimedNotice::show(const std::string& text) {
    if (shower()) shower()(text);
    else ConsoleLog::write(text);
}

void TimedNotice::setShower(Shower shower) { TimedNotice::shower() = std::move(shower); }

}  // namespace velora::app
