#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/testing/UIDriver.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// The file manager's screens on the real client and the loopback service:
// the account signed in with its data in the scratch folder, the resources
// found, an empty folder tree, and file-manager requests run to their end.
class FileManagerLoopbackFixture : public ClientLoopbackFixture {
protected:
    app::CloudManagerRequest& queue = app::CloudManagerRequest::defaultCloudManger();
    app::CloudModelControl& tree = app::CloudModelControl::defaultCloudModelControl();

    void SetUp() override;
    void TearDown() override;

    // Sends the request and waits until the queue is idle again.
    void run(const char* style, std::initializer_list<Dict::Entry> parameters);
    void idle();
    // The tree's folder of that id.
    app::CloudFoldModelRef folderOf(const std::string& id);
    // Lists the disk's top folder and then `folders` into the tree.
    void listTree(std::initializer_list<std::string> folders);
    // The file of that name in the tree's folder of that id; null when none.
    app::CloudFileModelRef fileIn(const std::string& folderID, const std::string& name);
    // A copy of the file where its download would put it.
    void writeLocalCopy(const app::CloudFileModel& file);

    // The transfer type the content's download was queued with, while it
    // waits for its address or its turn.
    static std::optional<std::int32_t> queuedDownloadType(const std::string& contentID);
    // Waits until the content's download has ended (the queue waits on the
    // clock between two downloads). A finished picture stays in the queue
    // until the application puts it into the photo library: it goes here.
    static bool downloadEnded(platform::ui::testing::UIDriver& driver, const std::string& contentID);
};

}  // namespace velora::testsupport
