#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

#include "Classes/contacts/book/AddrBook.h"
#include "Classes/contacts/book/AddrBookDelegate.h"
#include "Classes/contacts/sync/SyncNetworkEngine.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The runs that move the device book both ways, merge and download: step 0;
// the device book read on a reading thread and sent at step 1; the reply's
// records written back into the device book on a writing thread, whose end
// reports success. Progress: 0.01 verifying, 0.02 to 0.26 reading, 0.27
// sending, 0.34 to 0.90 writing. The subclasses give the action and their
// differences. The writing thread is joined before the next one starts and
// when the engine goes (unless the engine goes on that thread).
class BookWritingEngine : public SyncNetworkEngine, public AddrBookDelegate {
public:
    static constexpr const char* kVerifying = "正在验证身份";
    static constexpr const char* kWriting = "正在写入联系人";

    ~BookWritingEngine() override;

    void start() override;
    bool isWriting() const { return writing_; }
    const std::string& sendStr() const { return sendStr_; }

    void readLocalProgress(float share) override;
    void ItemForAddrBookAtIndexPath(long done, long total) override;
    void allDataControlFinished() override;

protected:
    BookWritingEngine(std::int32_t action, std::string tryAgainText);

    // The progress text once step 0 is accepted.
    virtual const char* readingText() const = 0;
    // Whether the accepted step-0 reply ends the run (already reported).
    virtual bool endsAtStepZero() { return false; }
    // Before the success is reported (writing thread).
    virtual void beforeSucceeding() {}

    std::string_view stepOnePayload() const override { return sendStr_; }
    void handleStepZero(const std::string& reply) override;
    void handleStepOne(std::string reply) override;
    void willSend(std::int32_t step) override;
    void loadContacts() override;

private:
    std::thread writecontactThread_;
    std::atomic<bool> writing_{false};
    AddrBook& m_addressbook_ = AddrBook::sharedAddrBook();
    std::string writebackstr_;
    std::string sendStr_;

    void startWriting();
    void WriteContactsByThread();
};

}  // namespace velora::app
