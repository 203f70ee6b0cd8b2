#pragma once

#include <string>
#include <string_view>

#include "Classes/contacts/book/AddrBookDelegate.h"
#include "Classes/contacts/sync/SyncNetworkEngine.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The upload run: the cloud book made equal to the device book, which is
// read on a reading thread and sent at step 1. Progress: 0.01 and 0.015
// verifying, 0.05 to 0.8 reading, 0.85 and 0.9 sending, 0.95 done.
class UploadContactEngine : public SyncNetworkEngine, public AddrBookDelegate {
public:
    static constexpr const char* kTryAgainText = "网络不稳定，请确认是否重新上传？";
    static constexpr const char* kVerifying = "正在验证身份";
    static constexpr const char* kUploading = "正在上传联系人";

    UploadContactEngine() : SyncNetworkEngine(kUpload, kTryAgainText) {}

    void start() override;
    const std::string& sendStr() const { return sendStr_; }

    void readLocalProgress(float share) override;

protected:
    std::string_view stepOnePayload() const override { return sendStr_; }
    void handleStepZero(const std::string& reply) override;
    void handleStepOne(std::string reply) override;
    void willSend(std::int32_t step) override;
    void didSend(std::int32_t step) override;
    void loadContacts() override;

private:
    std::string sendStr_;
};

}  // namespace velora::app
