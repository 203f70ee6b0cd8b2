#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "CloudClient/int/business/LegibleReplyText.h"
#include "platform/foundation/TextDecoder.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The text of a reply that the transport wrote to a file, handed out a piece
// at a time: the text it would have made of the reply kept in memory (the
// bytes decoded in the reply's charset), made legible, and ending at its
// first NUL character as it does for libxml2's document parser. Bytes after
// that NUL are still decoded, so that a reply that would not have become
// text at all fails here too. Holds one piece at a time; one reading per object.
class ReplyFileText {
public:
    // How much of the file is read and decoded at a time.
    static constexpr std::size_t kPieceBytes = 64 * 1024;

    ReplyFileText(const std::string& path, std::string_view charset);
    ~ReplyFileText();
    ReplyFileText(const ReplyFileText&) = delete;
    ReplyFileText& operator=(const ReplyFileText&) = delete;

    // The file opened and its charset known.
    bool isReadable() const { return file_ && decoder_; }
    // Copies up to `size` bytes of text to `buffer`: the count, 0 at the
    // end, -1 when the file cannot be read or its bytes are not text in the
    // charset. libxml2's reader calls it (xmlInputReadCallback).
    static int read(void* context, char* buffer, int size);

private:
    std::FILE* file_ = nullptr;
    std::unique_ptr<platform::TextDecoder> decoder_;
    LegibleReplyText legible_;
    std::string piece_;
    std::size_t handedOut_ = 0;
    bool fileEnded_ = false;
    bool failed_ = false;

    int read(char* buffer, std::size_t size);
    // Reads the next piece of the file into piece_; false at the end or on failure.
    bool readPiece();
    // After a NUL character: what follows is no text, but must be valid in the charset.
    void checkRest();
};

}  // namespace velora::cloud
