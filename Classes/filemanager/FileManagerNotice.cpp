/*
 * Words the file manager's notices as settings of the one default progress overlay, giving it text
 * and mode before the view, and combines network and session state into one online answer.
 */
#include "Classes/filemanager/FileManagerNotice.h"

#include "Classes/cloudtree/YBProgressShow.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/Namespace.h"

namespace velora::app {

bool FileManagerNotice::isOnline() {
    // Any session value other than "0" counts as online, provided the network is available.
    return UpDownloaderCommon::networkAvailable() && AppContextManagement::shareAppContextManagement().online() != "0";
}

void FileManagerNotice::timed(const std::string& text, const std::shared_ptr<UIView>& view) {
    auto& overlay = YBProgressShow::defaultProgress();
    overlay.showTextHideAfterDelayTime(text, kTextMode, true, YBProgressShow::kNoticeSeconds);
    overlay.showInView(view);
}

void FileManagerNotice::busy(const std::string& text, const std::shared_ptr<UIView>& view) {
    auto& overlay = YBProgressShow::defaultProgress();
    overlay.showText(text, kSpinnerMode, false);
    overlay.showInView(view);
}

}  // namespace velora::app
