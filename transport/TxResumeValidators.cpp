/*
 * Remembers which version of a resource a partial file holds, both in memory and in a side file of
 * "Name: value" lines. keep records the validators of a reply and load brings them back later;
 * ifRangeValue then supplies the condition for the request and sameVersion checks the reply. Those
 * two read only memory, so load or keep must have run before them.
 */
#include "transport/TxResumeValidators.h"

#include <filesystem>
#include <fstream>

#include "platform/net/FileOutputStream.h"
#include "platform/net/HTTPHeaderFields.h"
#include "platform/net/HTTPHeaderNames.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr const char* kSideFileExtension = ".validators";
constexpr const char* kWeakETagPrefix = "W/";

// Each validator is one line of the side file; a break inside a value would be read back as a
// further line, possibly as another validator.
bool hasLineBreak(const std::string& value) { return value.find_first_of("\r\n") != std::string::npos; }

}  // namespace

std::string TxResumeValidators::sideFilePath(const std::string& partialFile) { return partialFile + kSideFileExtension; }

void TxResumeValidators::load(const std::string& partialFile) {
    // Cleared first, so a missing side file does not leave the validators loaded for another one.
    etag_.reset();
    lastModified_.reset();
    std::ifstream input(sideFilePath(partialFile));
    std::string line;
    while (std::getline(input, line)) {
        // Splits at the first ": " only, so a value may hold colons: in ETag: "a: b" the name ends
        // at position 4 and the value is "a: b" with its quotes.
        auto colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 2);
        if (line.compare(0, colon, HTTPHeaderNames::kETag) == 0) etag_ = value;
        if (line.compare(0, colon, HTTPHeaderNames::kLastModified) == 0) lastModified_ = value;
    }
}

void TxResumeValidators::keep(const std::string& partialFile, const DictRef& replyHeaders) {
    etag_ = HTTPHeaderFields::value(replyHeaders, HTTPHeaderNames::kETag);
    lastModified_ = HTTPHeaderFields::value(replyHeaders, HTTPHeaderNames::kLastModified);
    if (etag_ && hasLineBreak(*etag_)) etag_.reset();
    if (lastModified_ && hasLineBreak(*lastModified_)) lastModified_.reset();
    if (!etag_ && !lastModified_) {
        // An older side file must go, since it would describe a reply the partial file no longer
        // comes from.
        remove(partialFile);
        return;
    }
    std::string lines;
    if (etag_) lines += std::string(HTTPHeaderNames::kETag) + ": " + *etag_ + "\n";
    if (lastModified_) lines += std::string(HTTPHeaderNames::kLastModified) + ": " + *lastModified_ + "\n";
    // Written beside and renamed, so a crash never leaves half of it.
    const std::string path = sideFilePath(partialFile);
    const std::string written = path + ".new";
    FileOutputStream output(written, false);
    if (!output.open() || !output.write(reinterpret_cast<const std::uint8_t*>(lines.data()), lines.size())) return;
    // Closed before the rename, so the final name never stands for a file still being written.
    output.close();
    std::error_code ignored;
    std::filesystem::rename(written, path, ignored);
}

void TxResumeValidators::remove(const std::string& partialFile) {
    etag_.reset();
    lastModified_.reset();
    std::error_code ignored;
    std::filesystem::remove(sideFilePath(partialFile), ignored);
}

std::optional<std::string> TxResumeValidators::ifRangeValue() const {
    // A weak ETag may not stand in an If-Range.
    if (etag_ && etag_->rfind(kWeakETagPrefix, 0) != 0) return etag_;
    return lastModified_;
}

bool TxResumeValidators::sameVersion(const DictRef& replyHeaders) const {
    auto etag = HTTPHeaderFields::value(replyHeaders, HTTPHeaderNames::kETag);
    auto lastModified = HTTPHeaderFields::value(replyHeaders, HTTPHeaderNames::kLastModified);
    // A validator missing on either side decides nothing, so with none in common the reply counts
    // as the same version. Differing ETags give false even when the dates agree.
    if (etag_ && etag && *etag != *etag_) return false;
    return !(lastModified_ && lastModified && *lastModified != *lastModified_);
}

}  // namespace velora::transport
