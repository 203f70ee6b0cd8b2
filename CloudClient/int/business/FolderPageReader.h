#pragma once

#include <libxml/xmlreader.h>

#include <optional>
#include <string>
#include <string_view>

#include "CloudClient/int/business/ReplyFileText.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// Reads a folder page reply (getDisk) as libxml2's reader streams through it,
// entry by entry, without the document tree: the page of a big folder is
// megabytes of XML, and the tree of it many times that. Each entry, and each
// single text read, is expanded on its own and read by the same element
// readings as a document's, so the reply dictionary and status are those of
// the tree reading: "resultCode" and, on failure, the root's last "desc"; on
// success "parentCatalogID", "nodeCount", "catalogList" and "contentList" of
// the root's last getDiskResult, or -1 without one. Nothing reaches the
// dictionary unless the whole text is well-formed. One reading per object.
class FolderPageReader {
public:
    FolderPageReader() = default;
    FolderPageReader(const FolderPageReader&) = delete;
    FolderPageReader& operator=(const FolderPageReader&) = delete;
    ~FolderPageReader();

    // The status, or nothing when the text is not a well-formed document.
    std::optional<int> read(std::string_view text, const DictRef& output);
    // The same of a reply written to a file, read as it is handed out: the
    // memory it takes is what is built from it, not the reply.
    std::optional<int> read(ReplyFileText& text, const DictRef& output);

private:
    // The lists of a result and the entry element each holds.
    enum class List { None, Catalogs, Contents };

    xmlTextReaderPtr reader_ = nullptr;
    bool sawRoot_ = false;
    int resultCode_ = -1;
    // "resultCode" as the root gives it.
    DictRef rootTexts_ = Dict::make();
    std::optional<std::string> desc_;
    // What the last getDiskResult so far holds; a later one starts afresh.
    bool hasResult_ = false;
    std::optional<std::string> parentCatalogID_;
    std::optional<std::string> nodeCount_;
    ArrayRef catalogs_;
    ArrayRef contents_;
    List list_ = List::None;

    std::optional<int> readAll(const DictRef& output);
    // Each returns libxml2's answer for the step: 1 read on, 0 the end, -1 an error.
    int readElement();
    int readRoot();
    int readRootChild(std::string_view name);
    int readResultChild(std::string_view name);
    int readListChild(std::string_view name);
    void startResult();
    // Moves the reading into `output`, in the order the tree reading sets it.
    int finish(const DictRef& output);
};

}  // namespace velora::cloud
