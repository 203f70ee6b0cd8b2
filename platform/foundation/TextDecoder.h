#pragma once

#include <memory>
#include <string>
#include <string_view>

struct UConverter;

namespace velora::platform {

// Reads bytes in a named character set into UTF-8 text a piece at a time, as
// TextEncoding::decode reads them whole: a character whose bytes a piece
// splits is read with the next piece. For a reply read as it arrives or from
// a file, without the whole of it in memory. One object per text; any thread.
class TextDecoder {
public:
    // None when ICU does not know the charset.
    static std::unique_ptr<TextDecoder> forCharset(std::string_view ianaName);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Appends the text of `bytes` to `text`; `last` when no bytes follow, so
    // that a character left unfinished is an error. False when the bytes are
    // not valid in the charset (the text is then not to be used).
    bool decode(std::string_view bytes, bool last, std::string& text);

private:
    struct ConverterCloser {
        void operator()(UConverter* converter) const;
    };
    // ISO Latin-1 (the reply text's charset when none is named) needs no converter.
    std::unique_ptr<UConverter, ConverterCloser> converter_;

    explicit TextDecoder(UConverter* converter) : converter_(converter) {}
};

}  // namespace velora::platform
