#pragma once

#include "Classes/contacts/sync/BookWritingEngine.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The download run: the device book made equal to the cloud book. It ends at
// step 0 when the cloud book is empty, and removes the device book's empty
// groups before it reports success.
class DownloadContactEngine : public BookWritingEngine {
public:
    static constexpr const char* kTryAgainText = "网络不稳定，请确认是否重新下载？";
    static constexpr const char* kDownloading = "正在下载联系人";
    static constexpr const char* kCloudBookEmpty = "网络通讯录为空，无法下载";

    DownloadContactEngine() : BookWritingEngine(kDownload, kTryAgainText) {}

protected:
    const char* readingText() const override { return kDownloading; }
    bool endsAtStepZero() override;
    void beforeSucceeding() override;
};

}  // namespace velora::app
