#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/app/DocumentScreenFixture.h"
#include "testserver/MessageScreenSeeds.h"
#include "testserver/XmlRequest.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A message-record screen (`Screen`) pushed on a detail navigation view as
// tall as the screen under the status bar (its page bar stands at y 704),
// over an account whose records the test plants, online. The documents
// screens' scene, since an attachment opens the document viewer.
template <typename Screen>
class MessageRecordsFixture : public DocumentScreenFixture<Screen> {
protected:
    using Base = DocumentScreenFixture<Screen>;
    static constexpr CGRect kRecordsFrame{{208, 20}, {816, 748}};

    void SetUp() override {
        Base::SetUp();
        MeantClipping::markMessageRecords(this->screenDriver.layoutCheck());
        testserver::MessageScreenSeeds::clear(store(), account());
    }
    void TearDown() override {
        switches().releaseLists();
        Base::TearDown();
    }

    std::string account() { return this->cloud->account().mobileNumber(); }
    testserver::MessageStore& store() { return this->cloud->messages(); }
    testserver::MessageReplySwitches& switches() { return this->cloud->messageAnswers().switches(); }

    bool settled() {
        return !this->screen->isLoading() &&
               UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled();
    }
    // Shows the screen; its first page, if any, is still on its way.
    void show() {
        this->screen = std::make_shared<Screen>();
        this->navigation = std::make_shared<UINavigationController>(this->screen);
        this->navigation->setNavigationBarHidden(true);
        this->screenDriver.keyWindow()->setRootViewController(this->navigation);
        this->navigation->view()->setFrame(kRecordsFrame);
    }
    void open() {
        show();
        this->screenDriver.settle();
        ASSERT_TRUE(this->pump([&] { return settled(); }));
    }
    int rows() { return this->screen->tableViewNumberOfRowsInSection(*this->screen->mainTableView(), 0); }
    std::string pageLabel() { return this->screen->pageBar().pageLabel->text(); }
    std::pair<bool, bool> buttonsEnabled() {
        return {this->screen->pageBar().frontButton->isEnabled(), this->screen->pageBar().nextButton->isEnabled()};
    }
    // Presses the next page's button once without network, answering the
    // alert's message (the alert is then dismissed), and once offline.
    std::string pressNextWithoutNetworkThenOffline() {
        this->network->setFlags(0);
        this->screen->pageToolBarNextBtnPressed();
        const std::string said = this->latestAlertMessage();
        dismissVisibleAlerts();
        this->network->setFlags(platform::net::kReachabilityFlagReachable);
        this->session.setOnline("0");
        this->screen->pageToolBarNextBtnPressed();
        return said;
    }
    // The record ranges the service was asked for, in order.
    std::vector<std::pair<std::int64_t, std::int64_t>> rangesAsked() {
        std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
        for (const auto& request : this->server.recorder().requests()) {
            auto parsed = testserver::XmlRequest::parse(request.body);
            if (parsed && parsed->rootName() == "getUniMsg") {
                ranges.emplace_back(parsed->number("bNum"), parsed->number("eNum"));
            }
        }
        return ranges;
    }
};

}  // namespace velora::testsupport
