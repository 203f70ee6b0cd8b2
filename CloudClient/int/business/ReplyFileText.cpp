/*
 * Feeds a reply file to a pull reader: each read copies from the current decoded piece and loads
 * another only when that one is used up. A failure is remembered, so later reads return -1 as
 * well.
 */
#include "CloudClient/int/business/ReplyFileText.h"

#include <algorithm>
#include <cstring>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

ReplyFileText::ReplyFileText(const std::string& path, std::string_view charset)
    : file_(std::fopen(path.c_str(), "rb")), decoder_(platform::TextDecoder::forCharset(charset)) {}

ReplyFileText::~ReplyFileText() {
    if (file_) std::fclose(file_);
}

// A negative size is refused before the cast, which would turn it into a huge unsigned one.
int ReplyFileText::read(void* context, char* buffer, int size) {
    return size < 0 ? -1 : static_cast<ReplyFileText*>(context)->read(buffer, static_cast<std::size_t>(size));
}

int ReplyFileText::read(char* buffer, std::size_t size) {
    if (!isReadable() || failed_) return -1;
    if (handedOut_ == piece_.size() && !readPiece()) return failed_ ? -1 : 0;
    const std::size_t count = std::min(size, piece_.size() - handedOut_);
    std::memcpy(buffer, piece_.data() + handedOut_, count);
    handedOut_ += count;
    return static_cast<int>(count);
}

bool ReplyFileText::readPiece() {
    piece_.clear();
    handedOut_ = 0;
    // A piece may decode to no text yet, so reading goes on; returning 0 early would look like the
    // end.
    while (piece_.empty() && !fileEnded_) {
        char bytes[kPieceBytes];
        const std::size_t count = std::fread(bytes, 1, sizeof bytes, file_);
        if (std::ferror(file_)) failed_ = true;
        // A file of exactly 65536 bytes needs a second read of 0 bytes, which tells the decoder
        // that the input is over.
        fileEnded_ = count < sizeof bytes;
        std::string text;
        if (failed_ || !decoder_->decode(std::string_view(bytes, count), fileEnded_, text)) {
            failed_ = true;
            return false;
        }
        legible_.append(text, piece_);
        if (fileEnded_) legible_.finish(piece_);
        if (const auto nul = piece_.find('\0'); nul != std::string::npos) {
            piece_.resize(nul);
            // If the rest is invalid, text already copied out stands and the next read returns -1.
            checkRest();
        }
    }
    return !piece_.empty();
}

void ReplyFileText::checkRest() {
    while (!fileEnded_ && !failed_) {
        char bytes[kPieceBytes];
        const std::size_t count = std::fread(bytes, 1, sizeof bytes, file_);
        fileEnded_ = count < sizeof bytes;
        std::string ignored;
        failed_ = std::ferror(file_) || !decoder_->decode(std::string_view(bytes, count), fileEnded_, ignored);
    }
    // Set after a failure too, so that readPiece's loop stops.
    fileEnded_ = true;
}

}  // namespace velora::cloud
