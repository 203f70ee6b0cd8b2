/*
 * Sends one request for each star tag and counts the replies, publishing the gathered files at the
 * last. request empties the gathering list but leaves the count to replied and restart.
 */
#include "Classes/filemanager/folderlist/StarredLists.h"

#include "Classes/cloudtree/CloudManagerRequest.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "platform/foundation/Dict.h"
#include "Classes/Namespace.h"

namespace velora::app {

void StarredLists::request() {
    auto& tree = CloudModelControl::defaultCloudModelControl();
    if (tree.signFoldModel()) tree.signFoldModel()->subFileArray().clear();
    // There must be as many tags here as kLists says: with fewer, replied would wait on, and with
    // more it would publish too early.
    for (const char* tag : {"重要", "喜爱"}) {
        CloudManagerRequest::defaultCloudManger().sendCloudMangerRequest(
            Dict::make({{CloudManagerRequest::kStyleKey, CloudRequestStyles::kGetSignFile},
                        {CloudManagerRequest::kParameterKey, Dict::make({{"tag", tag}})}}));
    }
}

bool StarredLists::replied() {
    if (++replies_ < kLists) return false;
    auto& tree = CloudModelControl::defaultCloudModelControl();
    if (tree.signFoldModelFinish() && tree.signFoldModel()) {
        tree.signFoldModelFinish()->subFileArray() = tree.signFoldModel()->subFileArray();
    }
    replies_ = 0;
    return true;
}

}  // namespace velora::app
