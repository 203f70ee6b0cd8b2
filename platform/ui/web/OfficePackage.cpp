/*
 * Takes a zip package from memory, drops the relationships that lead outside it and gives back the
 * package's bytes. Each ".rels" entry is read under a size limit, parsed with libxml2 and replaced
 * in the open archive when something was dropped from it. libzip applies replacements only as the
 * archive closes, so the new bytes are read back from the source afterwards. A relationship entry
 * that cannot be read, parsed or replaced fails the whole document instead of passing through
 * unchanged.
 */
#include "platform/ui/web/OfficePackage.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Text.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

// Gives up one reference: the source itself lives on while an archive or another holder keeps its
// own.
struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
// Discards instead of closing, so that an archive dropped on an early return writes nothing; the
// source it owns is freed with it.
struct ArchiveDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct DocumentFree {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;
using Archive = std::unique_ptr<zip_t, ArchiveDiscard>;
using XmlDocument = std::unique_ptr<xmlDoc, DocumentFree>;

// A source of a copy that libzip owns: it may free the buffer of a source it
// wrote even when told not to.
zip_source_t* bufferSource(const void* bytes, std::size_t size, zip_t* archive) {
    void* copy = size ? std::malloc(size) : nullptr;
    // Null stands for an empty buffer below, so a failed allocation must be told apart from it
    // here.
    if (size && !copy) return nullptr;
    if (size) std::memcpy(copy, bytes, size);
    // The 1 hands the copy over, to be released with free(), hence malloc above. When no source
    // comes of it, the copy is still ours to free.
    zip_source_t* source = archive ? zip_source_buffer(archive, copy, size, 1)
                                   : zip_source_buffer_create(copy, size, 1, nullptr);
    if (!source) std::free(copy);
    return source;
}

bool startsLikeAZip(const Bytes& bytes) { return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K'; }

std::string attribute(xmlNode* element, const char* name) {
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// An address with a scheme ("file:", "http:") or a network path, which no
// part inside the package has.
bool isAbsoluteAddress(std::string_view target) {
    if (target.starts_with("//") || target.starts_with("\\\\")) return true;
    const std::size_t colon = target.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    return target.find_first_of("/\\?#") > colon;
}

bool leadsOutside(xmlNode* relationship) {
    const std::string mode = attribute(relationship, "TargetMode");
    // A missing mode means internal, but a spelling other than exactly "Internal" counts as
    // outside. An internal mode is not taken at its word: the target is still looked at.
    if (!mode.empty() && mode != "Internal") return true;
    return isAbsoluteAddress(attribute(relationship, "Target"));
}

// The part without its relationships that lead outside; the part as it is
// when none does; none when it is not well-formed.
std::optional<std::string> withoutOutsideRelationships(const std::string& part) {
    // The size fits an int because readEntry caps a part at 4 MiB. NONET keeps the parser itself
    // from fetching anything over the network.
    XmlDocument document(xmlReadMemory(part.data(), static_cast<int>(part.size()), nullptr, nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
    if (!root) return std::nullopt;
    bool dropped = false;
    for (xmlNode* node = root->children; node;) {
        // Taken before the node may be freed, as its own link is gone by then.
        xmlNode* next = node->next;
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "Relationship") &&
            leadsOutside(node)) {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
            dropped = true;
        }
        node = next;
    }
    if (!dropped) return part;
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(document.get(), &text, &size, "UTF-8");
    if (!text) return std::nullopt;
    std::string rewritten(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    xmlFree(text);
    return rewritten;
}

// Reads until the entry ends and counts the unpacked bytes, so the limit holds whatever size the
// archive declares. The check follows each block of 16384 bytes, so memory passes the limit by
// less than one block; a part of exactly the limit is accepted.
std::optional<std::string> readEntry(zip_t* archive, zip_uint64_t index) {
    std::unique_ptr<zip_file_t, FileClose> file(zip_fopen_index(archive, index, 0));
    if (!file) return std::nullopt;
    std::string contents;
    char buffer[16384];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0) return std::nullopt;
        if (read == 0) return contents;
        contents.append(buffer, static_cast<std::size_t>(read));
        if (contents.size() > OfficePackage::kLargestRelationshipsPart) return std::nullopt;
    }
}

bool isRelationshipsPart(const char* name) {
    return name && Text::lowercase(name).ends_with(".rels");
}

// The package's bytes once `archive`, opened from `source`, is written back to it.
std::optional<Bytes> written(Archive archive, zip_source_t* source) {
    // Closing the archive gives up its reference to the source; this extra one keeps the written
    // bytes reachable after that.
    zip_source_keep(source);
    Source kept(source);
    if (zip_close(archive.get()) != 0) return std::nullopt;
    // A successful close has already freed the archive, so discarding it too would free it twice.
    // After a failed close it still has to be discarded, which the early return does.
    archive.release();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) || zip_source_open(source) != 0) {
        return std::nullopt;
    }
    Bytes bytes(stat.size);
    const zip_int64_t read = zip_source_read(source, bytes.data(), bytes.size());
    zip_source_close(source);
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<Bytes> OfficePackage::withoutExternalLinks(const Bytes& document) {
    Source source(bufferSource(document.data(), document.size(), nullptr));
    if (!source) return std::nullopt;
    Archive archive(zip_open_from_source(source.get(), 0, nullptr));
    // The archive did not take the source, which is freed here on return. Bytes starting with "PK"
    // are refused as a damaged package, others are handed back untouched.
    if (!archive) return startsLikeAZip(document) ? std::nullopt : std::optional<Bytes>(document);
    // The archive owns the source now.
    zip_source_t* opened = source.release();

    bool replaced = false;
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        const auto entry = static_cast<zip_uint64_t>(index);
        if (!isRelationshipsPart(zip_get_name(archive.get(), entry, ZIP_FL_ENC_RAW))) continue;
        const std::optional<std::string> part = readEntry(archive.get(), entry);
        if (!part) return std::nullopt;
        std::optional<std::string> kept = withoutOutsideRelationships(*part);
        if (!kept) return std::nullopt;
        if (*kept == *part) continue;
        zip_source_t* replacement = bufferSource(kept->data(), kept->size(), archive.get());
        if (!replacement) return std::nullopt;
        // Only a successful call takes over the replacement; after a failure it must be freed
        // here.
        if (zip_file_replace(archive.get(), entry, replacement, 0) != 0) {
            zip_source_free(replacement);
            return std::nullopt;
        }
        replaced = true;
    }
    if (!replaced) return document;
    return written(std::move(archive), opened);
}

}  // namespace velora::platform::ui
