#include "testserver/TextCodec.h"

#include <openssl/evp.h>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

std::string TextCodec::base64(std::span<const std::uint8_t> bytes) {
    // Four characters for every three bytes begun, and the terminator.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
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

}  // namespace velora::testserver
