// The folder page reply read as a stream, on any bytes, against the same reply
// read through the document tree: for any reply text (UTF-8, as the transport
// makes it) the status and the dictionary, its keys in order, must be the same.
// On bytes that are not UTF-8 libxml2's reader and document parser differ
// (the reader takes overlong forms in CDATA), and no reply text holds them.
// And the same bytes written to a file as the transport spools a reply, in
// the charset a reply names most (none: ISO Latin-1) and in UTF-8: read from
// the file a piece at a time, they must give what their text gives in memory.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "CloudClient/int/business/BaseService.h"
#include "CloudClient/int/business/FolderPageReader.h"
#include "CloudClient/int/business/ReplyElements.h"
#include "CloudClient/int/business/ReplyFileText.h"
#include "CloudClient/int/framework/SpooledReply.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/TextEncoding.h"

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

int readInMemory(const OptionalText& text, const DictRef& output) {
    return BaseService().parseStreaming(text, output, [](std::string_view reply, const DictRef& dict) {
        return FolderPageReader().read(reply, dict);
    });
}

void compareSpooledWithMemory(const std::string& bytes, const char* charset) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("velora-fuzz-spooled-" + std::to_string(getpid()))).string();
    std::ofstream(path, std::ios::binary) << bytes;
    const SpooledReply spooled(path, charset);
    auto fromFile = Dict::make();
    const int fileStatus = BaseService().parseStreaming(spooled, fromFile, [](ReplyFileText& reply, const DictRef& dict) {
        return FolderPageReader().read(reply, dict);
    });
    auto inMemory = Dict::make();
    const int memoryStatus = readInMemory(TextEncoding::decode(bytes, charset), inMemory);
    if (fileStatus != memoryStatus || fromFile->keys() != inMemory->keys() || !(*fromFile == *inMemory)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    compareSpooledWithMemory(text, TextEncoding::kIsoLatin1);
    compareSpooledWithMemory(text, TextEncoding::kUtf8);
    auto streamed = Dict::make();
    const int streamedStatus = readInMemory(text, streamed);
    if (!Text::isValidUtf8(text)) return 0;
    auto tree = Dict::make();
    const int treeStatus = readThroughTree(text, tree);
    if (streamedStatus != treeStatus || streamed->keys() != tree->keys() || !(*streamed == *tree)) std::abort();
    return 0;
}
