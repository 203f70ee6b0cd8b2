#include "support/app/FileManagerLoopbackFixture.h"

#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/session/AppContextManagement.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/nib/ResourceBundle.h"

namespace velora::testsupport {

using app::AppContextManagement;
using S = app::CloudRequestStyles;

void FileManagerLoopbackFixture::SetUp() {
    ClientLoopbackFixture::SetUp();
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    Paths::setDataDirectory(folder.path().string());
    AppContextManagement::shareAppContextManagement().setUserID(cloud->account().mobileNumber());
    AppContextManagement::shareAppContextManagement().setLogOutIDString(cloud->store().userID());
    tree.setDropBox(nullptr);
}

void FileManagerLoopbackFixture::TearDown() {
    tree.setDropBox(nullptr);
    AppContextManagement::shareAppContextManagement().setUserID(std::nullopt);
    AppContextManagement::shareAppContextManagement().setLogOutIDString(std::nullopt);
    ClientLoopbackFixture::TearDown();
}

void FileManagerLoopbackFixture::run(const char* style, std::initializer_list<Dict::Entry> parameters) {
    queue.sendCloudMangerRequest(Dict::make({{app::CloudManagerRequest::kStyleKey, style},
                                             {app::CloudManagerRequest::kParameterKey, Dict::make(parameters)}}));
    idle();
}

void FileManagerLoopbackFixture::idle() {
    ASSERT_TRUE(pumpUntil([this] { return !queue.isLoading() && queue.waitingCount() == 0; }));
}

app::CloudFoldModelRef FileManagerLoopbackFixture::folderOf(const std::string& id) {
    return tree.getFoldModelByFoldPath(tree.getAbsolutePathByFoldID(id).value_or(""));
}

void FileManagerLoopbackFixture::listTree(std::initializer_list<std::string> folders) {
    run(S::kDropBoxStruct, {});
    run(S::kFoldStruct, {});
    // The system folders fill the first page.
    run(S::kGetMoreFoldStruct, {{"catalogID", cloud->store().topCatalogID()}});
    for (const auto& listed : folders) run(S::kFoldStruct, {{"catalogID", listed}});
}

}  // namespace velora::testsupport
