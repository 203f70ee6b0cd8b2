/*
 * Checks the folder report against a loopback cloud service: the listing fetched online, the same
 * listing from the saved tree, and the reachability probe when the port has no listener. The
 * fixture fills in a session held by shared objects that outlive a test, so teardown clears them
 * again. Reports write to string streams, whose text is compared with identifiers the store handed
 * out.
 */
#include "Classes/FolderTreeReport.h"

#include <gtest/gtest.h>

#include <sstream>

#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/session/core/AppContextManagement.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/Paths.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/system/LoopbackPort.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

class FolderTreeReportTest : public ClientLoopbackFixture {
protected:
    std::shared_ptr<ManualNetworkFlagsSource> network = ManualNetworkFlagsSource::install();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    CloudModelControl& tree = CloudModelControl::defaultCloudModelControl();
    std::ostringstream out;
    std::ostringstream err;

    void SetUp() override {
        // The base goes first, as the lines below use its folder and cloud account; teardown
        // clears the session and tree before the base's part.
        ClientLoopbackFixture::SetUp();
        Paths::setDataDirectory(folder.path().string());
        session.setUserID(cloud->account().mobileNumber());
        session.setLogOutIDString(cloud->store().userID());
        tree.setDropBox(nullptr);
    }
    void TearDown() override {
        tree.setDropBox(nullptr);
        session.setUserID(std::nullopt);
        session.setLogOutIDString(std::nullopt);
        ClientLoopbackFixture::TearDown();
        Paths::setDataDirectory("");
    }
};

}  // namespace

TEST_F(FolderTreeReportTest, TheFirstFolderComesFromTheTreeOnlineAndFromTheSavedTreeOffline) {
    const std::string top = cloud->store().topCatalogID();
    const std::string inner = cloud->store().createCatalog(top, "相册").value.catalogID;
    const std::string note = cloud->store().addContent(top, "说明.txt", Bytes{'n'}).value.contentID;
    ASSERT_TRUE(FolderTreeReport::serviceReachable());
    ASSERT_EQ(FolderTreeReport(out, err).run(), 0) << err.str();
    const std::string shown = out.str();
    EXPECT_NE(shown.find("  [folder] 相册  (" + inner + ")\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("  说明.txt  (" + note + ")\n"), std::string::npos) << shown;
    EXPECT_LT(shown.find("[folder]"), shown.find("说明.txt")) << "folders first";
    FolderTreeReport::save();

    // Tree and user are dropped from memory, so that the offline listing must come from what
    // save() kept.
    tree.setDropBox(nullptr);
    session.setUserID(std::nullopt);
    std::ostringstream offline;
    ASSERT_EQ(FolderTreeReport(offline, err).runOffline(cloud->account().mobileNumber()), 0) << err.str();
    EXPECT_EQ(offline.str(), std::string(FolderTreeReport::kOfflineNotice) + "\n" + shown);

    std::ostringstream stranger;
    tree.setDropBox(nullptr);
    EXPECT_EQ(FolderTreeReport(stranger, err).runOffline("13900000000"), 1) << "no tree saved for that account";
    // The runs share err, so equality also shows that the two earlier ones wrote nothing to it.
    EXPECT_EQ(err.str(), "velora: no folder tree\n");
}

TEST_F(FolderTreeReportTest, AServiceThatDoesNotAnswerIsUnreachable) {
    const auto address = Config::getInstance().strOseServer();
    Config::getInstance().setStrOseServer("http://127.0.0.1:" + std::to_string(LoopbackPort::unused()) + "/salvoriaApp");
    // EXPECT rather than ASSERT, so that a failure still reaches the line that restores the shared
    // server address.
    EXPECT_FALSE(FolderTreeReport::serviceReachable());
    Config::getInstance().setStrOseServer(address);
}
