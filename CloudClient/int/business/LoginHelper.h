#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The steps of the sign-in reply's decryption: hexadecimal text to bytes, the
// key text derived from the sign-in credential, and AES-128-ECB. Used only
// through its class operations, each a thin wrapper over the plain function
// below it. Stateless; reads Config for the appoint codes.
class LoginHelper {
public:
    // chars must be zero-terminated: with an odd count the last pair reads the terminator.
    static void b2s(const char* chars, std::size_t count, Bytes& out);
    // False when the cipher is not whole blocks or the key is shorter than 16 bytes.
    static bool aesDecryptEcb(std::span<const std::uint8_t> encoded, std::span<const std::uint8_t> key,
                              Bytes& decoded);
    // The length is not needed: the credential is zero-terminated.
    static std::string makeKey(const char* credential, std::size_t length);
};

// One byte per pair of characters, high nibble first. "0"-"9" and "A"-"Z"
// give their values ("A" is 10); any other character, lower-case letters
// included, repeats that nibble's value from the previous pair.
void zzHexToBytes(const char* chars, std::size_t count, Bytes& out);
// Upper-case MD5 hex of (upper-case MD5 hex of the credential + Config's
// appoint code of this device kind).
std::string zzMakeKeyText(const char* credential);

}  // namespace velora::cloud
