/*
 * Shows one documents screen at the size of the split view's detail pane and drives it as a user
 * would. A test calls open first, which builds the screen and waits for its list; rows, openRow
 * and listSettled use that screen and need it to exist. The waits go through pump, which runs on
 * the driver's clock. Screen must be default-constructible and offer isHUDShown, docTableView and
 * the two table view methods called here.
 */
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/FileManager.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "support/ui_testing/ClockedPump.h"
#include "support/app/MeantClipping.h"
#include "support/app/TransferScreenFixture.h"
#include "support/ui/VisibleAlerts.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A documents screen (`Screen`) in a navigation view where the split view
// shows its detail, on the transfer screens' scene with the session online.
template <typename Screen>
class DocumentScreenFixture : public TransferScreenFixture {
protected:
    // Reaches from x 208 to 1024 and from y 20 to 724.
    static constexpr CGRect kDetailFrame{{208, 20}, {816, 704}};

    std::shared_ptr<Screen> screen;
    std::shared_ptr<UINavigationController> navigation;

    void SetUp() override {
        TransferScreenFixture::SetUp();
        MeantClipping::markDocumentScreens(screenDriver.layoutCheck());
    }
    void TearDown() override {
        dismissVisibleAlerts();
        // The window lets go of the navigation controller before the fixture drops its own
        // references, so neither outlives the scene that the base class takes down next.
        screenDriver.keyWindow()->setRootViewController(nullptr);
        navigation.reset();
        screen.reset();
        TransferScreenFixture::TearDown();
    }

    // Waits for the loopback, then lets the indicator's fade end.
    bool pump(const std::function<bool()>& done) {
        // The result is kept while the clock moves on, so the screen is settled even when the wait
        // has failed.
        const bool reached = ClockedPump::until(screenDriver, done);
        screenDriver.clock().advance(seconds(1));
        screenDriver.settle();
        return reached;
    }
    std::string docFolder() const { return (folder.path() / "Documents/docFile").string(); }
    std::string writeLocal(const std::string& name) {
        std::filesystem::create_directories(docFolder());
        const std::string path = docFolder() + "/" + name;
        FileManager::defaultManager().writeAtomically(path, Bytes(10, 1));
        return path;
    }
    // Both signs are needed: the indicator is gone and the front window takes touches again.
    bool listSettled() {
        return !screen->isHUDShown() && UIApplication::sharedApplication().windows().front()->isUserInteractionEnabled();
    }
    void open() {
        screen = std::make_shared<Screen>();
        navigation = std::make_shared<UINavigationController>(screen);
        navigation->setNavigationBarHidden(true);
        screenDriver.keyWindow()->setRootViewController(navigation);
        navigation->view()->setFrame(kDetailFrame);
        screenDriver.settle();
        ASSERT_TRUE(pump([&] { return listSettled(); }));
    }
    int rows() { return screen->tableViewNumberOfRowsInSection(*screen->docTableView(), 0); }
    // Selects a row and lets a push transition end before the layout check looks.
    void openRow(int row) {
        // The delegate method is called directly, without a touch, so the row must be one that
        // exists.
        screen->tableViewDidSelectRowAtIndexPath(*screen->docTableView(), NSIndexPath(row, 0));
        screenDriver.clock().advance(seconds(1));
        screenDriver.settle();
    }
    // The last alert in the list is taken. Without an alert the answer is an empty string, the
    // same as for an alert whose message is empty.
    static std::string latestAlertMessage() {
        const auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->message();
    }
};

}  // namespace velora::testsupport
