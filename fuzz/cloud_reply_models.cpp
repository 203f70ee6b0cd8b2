// A catalog or content reply, any bytes, read by its service and folded into
// the models the screens show, as the file manager does once the service
// answered a request: the cached folder tree (CloudReplyFolding with its
// CloudFoldModel and CloudFileModel nodes) and the listed files
// (ContentModel). The first byte picks the request style, which picks the
// reply's reader; the rest is the reply. Each input folds into a small tree
// of its own.
#include <cstdint>
#include <iterator>
#include <string>

#include "CloudClient/int/business/Catalog.h"
#include "CloudClient/int/business/Content.h"
#include "Classes/cloudtree/CloudModelControl.h"
#include "Classes/cloudtree/CloudReplyFolding.h"
#include "Classes/cloudtree/CloudRequestStyles.h"
#include "Classes/session/content/ContentModel.h"
#include "fuzz/ScratchDataFolder.h"
#include "platform/foundation/Array.h"

using namespace velora::app;
using S = velora::app::CloudRequestStyles;

namespace {

const char* const kStyles[] = {
    S::kDropBoxStruct, S::kFoldStruct, S::kGetMoreFoldStruct, S::kFileInformation,
    S::kCreateFold,    S::kRenameFold, S::kRenameFile,        S::kSignFile,
    S::kDelFold,       S::kDelFile,    S::kGetSignFile,       S::kMoveFileOrFold,
};

DictRef node(const std::string& id, std::vector<DictRef> children = {}) {
    ArrayRef list = Array::make();
    for (auto& child : children) list->push(Value(child));
    return Dict::make({{"catalogID", id}, {"catalogName", id}, {"childNodeList", list}});
}

// What the file manager posts for the style, naming the nodes of the tree.
Dict posted() {
    return Dict{{"catalogID", "top"},
                {"ContentID", "file"},
                {"contentID", "file"},
                {"newCatalogID", "B"},
                {"catalogName", "renamed"},
                {"RequestContentUpd_Name", "renamed.txt"},
                {"catalogIDList", Array::make({Value("A")})},
                {"contentIDList", Array::make({Value("file")})},
                {"catalogInfoList", Array::make({Value("A")})},
                {"contentInfoList", Array::make({Value("file")})}};
}

DictRef readReply(const std::string& reply, int type) {
    auto output = Dict::make();
    if (type >= velora::cloud::Catalog::CloudRequestGetWholeCatalog && type <= velora::cloud::Catalog::kLastAcceptedType) {
        velora::cloud::Catalog().parseXml(reply, type, output);
    } else if (type >= velora::cloud::Content::CloudRequestGetContentInfo &&
               type <= velora::cloud::Content::kLastAcceptedType) {
        velora::cloud::Content().parseXml(reply, type, output);
    }
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("cloud-models");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string style = kStyles[data[0] % std::size(kStyles)];
    const DictRef reply = readReply(std::string(reinterpret_cast<const char*>(data + 1), size - 1), S::typeOf(style));
    CloudModelControl store;
    CloudReplyFolding folding(store);
    folding.dealResponseDic(S::kDropBoxStruct, Dict(), *node("root", {node("top", {node("A"), node("B")})}));
    folding.dealResponseDic(style, posted(), *reply);
    ContentModel::modelsOfReply(reply);
    return 0;
}
