#pragma once

#include <initializer_list>

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "platform/foundation/Dict.h"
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
};

}  // namespace velora::testsupport
