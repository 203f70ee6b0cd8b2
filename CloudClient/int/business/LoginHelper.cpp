/*
 * Turns sign-in text into bytes, builds the key text and decrypts AES blocks, with the class
 * methods only forwarding to plain functions. The key text depends on the device kind, since iPads
 * use their own appoint code.
 */
#include "CloudClient/int/business/LoginHelper.h"

#include "CloudClient/int/business/zzAesContext.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "formats/codec/Utility.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

int nibble(char c, int previous) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return previous;
}

}  // namespace

void LoginHelper::b2s(const char* chars, std::size_t count, Bytes& out) { zzHexToBytes(chars, count, out); }

std::string LoginHelper::makeKey(const char* credential, std::size_t /*length*/) { return zzMakeKeyText(credential); }

bool LoginHelper::aesDecryptEcb(std::span<const std::uint8_t> encoded, std::span<const std::uint8_t> key,
                                Bytes& decoded) {
    return zzAesDecryptEcb(encoded, key, decoded);
}

void zzHexToBytes(const char* chars, std::size_t count, Bytes& out) {
    // Rounds up, so 5 characters make 3 bytes.
    out.assign((count + 1) / 2, 0);
    // Each half carries over separately and starts at 0: "1A-B" gives 26, then the high half stays
    // 1 and the low half is 11, giving 27.
    int high = 0;
    int low = 0;
    for (std::size_t pair = 0; pair < out.size(); ++pair) {
        high = nibble(chars[2 * pair], high);
        low = nibble(chars[2 * pair + 1], low);
        out[pair] = static_cast<std::uint8_t>(high * 16 + low);
    }
}

std::string zzMakeKeyText(const char* credential) {
    auto& config = Config::getInstance();
    OptionalText appointCode = HttpParam::isiPad() ? config.striPadAppointCode() : config.strAppointCode();
    // A missing appoint code counts as empty text.
    return Utility::md5Encode(Utility::Md5Encode(credential) + appointCode.value_or(""));
}

}  // namespace velora::cloud
