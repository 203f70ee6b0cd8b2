#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/json/JDManagedBuffer.h"
#include "formats/json/JDParseToken.h"
#include "platform/foundation/Error.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

enum JDParseOptionFlags : unsigned {
    JDParseStrict = 0,
    // "//" to the line end and "/*" to "*/" count as white space.
    JDParseAllowComments = 1,
    // U+0085, U+2028 and U+2029 end lines.
    JDParseUnicodeNewlines = 2,
    // Malformed UTF-8 and illegal escapes become U+FFFD instead of errors.
    JDParseLooseUnicode = 4,
    // Text after the top-level value is ignored.
    JDParseAllowTrailingText = 8,
};

// The JSON decoder's scanner: reads one token at a time from UTF-8 input,
// counting lines, and keeps the first error of a parse with its position and
// line. Strings without escapes are not copied. One parse at a time, on one
// thread.
class JDParseState {
public:
    static constexpr const char* kErrorDomain = "JDErrorDomain";
    static constexpr const char* kAtIndexKey = "JDAtIndexKey";
    static constexpr const char* kLineNumberKey = "JDLineNumberKey";

    explicit JDParseState(unsigned options);

    // Starts a parse of the input, which must outlive it, at position 0, line 1.
    void begin(std::string_view input);
    // Forgets the input and the error, and frees what the token buffer grew to.
    void end();

    // Skips white space, then reads one token; false once an error is recorded.
    // Punctuation right after the previous token, nearly half of all tokens,
    // is read here, where the decoder's loops take it without a call.
    bool nextToken() {
        if (!atEnd()) {
            if (const JDTokenType type = kPunctuation[byteAt(position_)]; type != JDTokenType::Invalid) {
                token_.type = type;
                token_.valueType = JDValueType::None;
                token_.bytes = input_.substr(position_++, 1);
                return true;
            }
        }
        return scanToken();
    }
    void skipWhiteSpace();
    bool atEnd() const { return position_ >= input_.size(); }

    const JDParseToken& token() const { return token_; }
    unsigned options() const { return options_; }
    std::size_t position() const { return position_; }
    std::size_t lineNumber() const { return lineNumber_; }

    // Turns the current number token's text into its value; false, with the
    // error recorded, when the number is out of its kind's range.
    bool convertNumber();

    // Keeps only the first error of a parse.
    void recordError(std::string message);
    const ErrorRef& error() const { return error_; }

private:
    // The token of each byte that is a token by itself; Invalid for the rest.
    static constexpr std::array<JDTokenType, 256> kPunctuation = [] {
        std::array<JDTokenType, 256> types{};
        types['{'] = JDTokenType::ObjectBegin;
        types['}'] = JDTokenType::ObjectEnd;
        types['['] = JDTokenType::ArrayBegin;
        types[']'] = JDTokenType::ArrayEnd;
        types[':'] = JDTokenType::Separator;
        types[','] = JDTokenType::Comma;
        return types;
    }();

    unsigned options_;
    std::string_view input_;
    std::size_t position_ = 0;
    std::size_t lineNumber_ = 1;
    JDParseToken token_;
    // Strings with escapes are decoded here; the fixed area serves most.
    std::array<unsigned char, 2048> tokenFixedArea_;
    JDManagedBuffer tokenBuffer_;
    std::size_t tokenLength_ = 0;
    ErrorRef error_;

    unsigned char byteAt(std::size_t index) const { return static_cast<unsigned char>(input_[index]); }
    bool has(std::size_t index) const { return index < input_.size(); }
    static bool endsWhiteSpace(unsigned char c);
    std::size_t lineEndLength(std::size_t index) const;
    void skipBlockComment();
    void skipLineComment();

    bool scanToken();
    bool failToken();
    bool scanLiteral(std::string_view word, JDTokenType type);
    bool scanString();
    // The index of the first byte from index on that is not plain ASCII text
    // (a quote, a backslash, a control character or a non-ASCII byte).
    std::size_t plainRunEnd(std::size_t index) const;
    bool decodeString(std::size_t index);
    bool decodeEscape(std::size_t& index);
    bool decodeUnicodeEscape(std::size_t& index);
    bool readHexQuad(std::size_t index, std::uint32_t& unit);
    bool isSecondEscapeAt(std::size_t index) const;
    bool appendReplacementOrFail(const char* message);
    bool appendToToken(const void* bytes, std::size_t length);
    void finishDecodedString(std::size_t end);
    bool scanNumber();
    void recordErrorAt(std::string message, std::size_t position);
};

}  // namespace velora::formats::json
