/*
 * Hashes bytes with Digest and spells the result through Hex; the text forms view their characters
 * as bytes and go through the byte forms, so the letter case is chosen in one place for each
 * algorithm.
 */
#include "formats/codec/DigitalSignatureAlgorithm.h"

#include "platform/crypto/Hex.h"
#include "formats/codec/Namespace.h"

namespace velora::formats::codec {

std::string DigitalSignatureAlgorithm::sha1(std::span<const std::uint8_t> bytes, Digest::Sha1& output) {
    output = Digest::sha1(bytes);
    return Hex::encode(output, Hex::Case::Upper);
}

std::string DigitalSignatureAlgorithm::sha256(std::span<const std::uint8_t> bytes) {
    return Hex::encode(Digest::sha256(bytes), Hex::Case::Lower);
}

// The raw digest is needed only to call the byte form and is dropped here.
std::string DigitalSignatureAlgorithm::sha1(std::string_view text) {
    Digest::Sha1 output;
    return sha1(Digest::bytesOf(text), output);
}

std::string DigitalSignatureAlgorithm::sha256(std::string_view text) { return sha256(Digest::bytesOf(text)); }

}  // namespace velora::formats::codec
