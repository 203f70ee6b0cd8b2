#pragma once

#include <memory>
#include <vector>

#include "Classes/session/content/ContentInfo.h"
#include "Classes/session/transfers/UploadTaskInfo.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A registration reply (type 5000): the task and one entry per file.
class UploadTaskInfo_Content : public UploadTaskInfo {
public:
    using ContentInfos = std::vector<std::shared_ptr<ContentInfo>>;

    const ContentInfos& contentInfos() const { return contentInfos_; }
    void setContentInfos(ContentInfos value) { contentInfos_ = std::move(value); }

private:
    ContentInfos contentInfos_;
};

}  // namespace velora::app
