#pragma once

#include "Classes/contacts/sync/BookWritingEngine.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The merge run: device and cloud books made the union of both.
class SynContactEngine : public BookWritingEngine {
public:
    static constexpr const char* kTryAgainText = "网络不稳定，请确认是否重新合并？";
    static constexpr const char* kMerging = "正在合并联系人";

    SynContactEngine() : BookWritingEngine(kMerge, kTryAgainText) {}

    void DeleteAllContacts(std::int32_t, std::int32_t) override {}

protected:
    const char* readingText() const override { return kMerging; }
};

}  // namespace velora::app
