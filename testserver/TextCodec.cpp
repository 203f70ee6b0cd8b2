/*
 * Turns bytes and texts into the textual forms compared by the test service. The string_view
 * overloads view a text's bytes and hand them to the span overloads, and the HMAC passes its raw
 * digest through the same Base64 path. The GB 18030 conversion opens and closes its own converter
 * on each call, so calls share nothing.
 */
#include "testserver/TextCodec.h"

#include <iconv.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

std::string TextCodec::base64(std::span<const std::uint8_t> bytes) {
    // Four characters for every three bytes begun, and the terminator.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    // Returns the length without the terminator it also writes. Four bytes need (4 + 2) / 3 * 4 +
    // 1 = 9 characters of room and return 8, so the resize below drops the terminator.
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::string TextCodec::base64(std::string_view text) { return base64(Digest::bytesOf(text)); }

std::string TextCodec::md5Hex(std::span<const std::uint8_t> bytes) {
    return Hex::encode(Digest::md5(bytes), Hex::Case::Upper);
}

std::string TextCodec::md5Hex(std::string_view text) { return md5Hex(Digest::bytesOf(text)); }

std::string TextCodec::sha256Hex(std::string_view text) {
    return Hex::encode(Digest::sha256(Digest::bytesOf(text)), Hex::Case::Lower);
}

std::string TextCodec::hmacSha1Base64(std::string_view key, std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), digest, &length);
    return base64(std::span<const std::uint8_t>(digest, length));
}

std::optional<std::string> TextCodec::gb18030(std::string_view utf8) {
    iconv_t converter = iconv_open("GB18030", "UTF-8");
    // iconv_open signals failure with -1, not null, so nullopt can also mean that the conversion
    // is unavailable.
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // GB 18030 takes at most four bytes for a character that UTF-8 writes in one to four.
    std::string converted(utf8.size() * 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    // Invalid and cut-off sequences both yield -1. The converter is closed before the result is
    // tested, so neither path leaks it.
    const bool done = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!done) return std::nullopt;
    converted.resize(converted.size() - outLeft);
    return converted;
}

}  // namespace velora::testserver
