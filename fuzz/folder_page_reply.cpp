// The folder page reply read as a stream, on any bytes, against the same reply
// read through the document tree: for any reply text (UTF-8, as the transport
// makes it) the status and the dictionary, its keys in order, must be the same.
// On bytes that are not UTF-8 libxml2's reader and document parser differ
// (the reader takes overlong forms in CDATA), and no reply text holds them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/business/FolderPageReader.h"
#include "CloudClient/int/business/ReplyElements.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Text.h"

using namespace velora::cloud;
using namespace velora::platform;

namespace {

// The reading through the whole tree, as the reply was read before it streamed.
int readThroughTree(const std::string& text, const DictRef& output) {
    BaseService base;
    std::shared_ptr<TreeXMLDocument> document;
    const int status = base.parseRootelement(text, document, output);
    if (status != 0) return status;
    auto result = ReplyElements::lastChild(document->rootElement(), "getDiskResult");
    if (!result) return -1;
    base.parseElementStringValueWithName(result, "parentCatalogID", output);
    base.parseElementStringValueWithName(result, "nodeCount", output);
    for (const auto& [listName, entryName] : {std::pair{"catalogList", "catalogInfo"}, {"contentList", "contentInfo"}}) {
        auto list = ReplyElements::lastChild(result, listName);
        if (!list) continue;
        auto entries = Array::make();
        list->forEachElementNamed(entryName, [&](xmlNodePtr entry) { entries->push(ReplyElements::childTextsOfNode(entry)); });
        if (!entries->empty()) output->set(listName, entries);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto streamed = Dict::make();
    const int streamedStatus = BaseService().parseStreaming(text, streamed, [](std::string_view reply, const DictRef& dict) {
        return FolderPageReader().read(reply, dict);
    });
    if (!Text::isValidUtf8(text)) return 0;
    auto tree = Dict::make();
    const int treeStatus = readThroughTree(text, tree);
    if (streamedStatus != treeStatus || streamed->keys() != tree->keys() || !(*streamed == *tree)) std::abort();
    return 0;
}
