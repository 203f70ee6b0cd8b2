#include "platform/net/NTLMMessage.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <cstring>
#include <stdexcept>

#include "platform/foundation/Text.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr char kSignature[] = "NTLMSSP";  // with its NUL: 8 bytes
constexpr std::size_t kSignatureSize = 8;
constexpr std::uint32_t kNegotiateUnicode = 0x00000001;
constexpr std::uint32_t kRequestTarget = 0x00000004;
constexpr std::uint32_t kNegotiateNTLM = 0x00000200;
constexpr std::uint32_t kAlwaysSign = 0x00008000;
constexpr std::uint32_t kExtendedSessionSecurity = 0x00080000;
constexpr std::uint32_t kNegotiateFlags =
    kNegotiateUnicode | kRequestTarget | kNegotiateNTLM | kAlwaysSign | kExtendedSessionSecurity;
constexpr std::size_t kChallengeHeaderSize = 48;
constexpr std::size_t kAuthenticateHeaderSize = 64;

void putLE(Bytes& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getLE(const Bytes& in, std::size_t offset, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | in[offset + static_cast<std::size_t>(i)];
    return value;
}

Bytes utf16le(const std::string& text) {
    Bytes out;
    for (char16_t unit : Text::toUtf16(text)) putLE(out, unit, 2);
    return out;
}

void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// MD4 lives in OpenSSL's legacy provider, kept in a library context of its
// own so that the process's default algorithms stay as they are.
Bytes md4(const Bytes& data) {
    static OSSL_LIB_CTX* context = [] {
        OSSL_LIB_CTX* legacy = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(legacy, "legacy");
        OSSL_PROVIDER_load(legacy, "default");
        return legacy;
    }();
    EVP_MD* algorithm = EVP_MD_fetch(context, "MD4", nullptr);
    if (!algorithm) throw std::runtime_error("MD4 is not available");
    Bytes out(16);
    unsigned int length = 0;
    int done = EVP_Digest(data.data(), data.size(), out.data(), &length, algorithm, nullptr);
    EVP_MD_free(algorithm);
    if (done != 1) throw std::runtime_error("MD4 failed");
    return out;
}

// Security buffer: length, allocated length, offset.
void putField(Bytes& header, const Bytes& payload, std::size_t offset) {
    putLE(header, payload.size(), 2);
    putLE(header, payload.size(), 2);
    putLE(header, offset, 4);
}

std::optional<Bytes> readField(const Bytes& message, std::size_t at) {
    std::size_t length = getLE(message, at, 2);
    std::size_t offset = getLE(message, at + 4, 4);
    if (offset > message.size() || length > message.size() - offset) return std::nullopt;
    return Bytes(message.begin() + static_cast<long>(offset), message.begin() + static_cast<long>(offset + length));
}

}  // namespace

int NTLMMessage::typeOf(const Bytes& message) {
    if (message.size() < 12 || std::memcmp(message.data(), kSignature, kSignatureSize) != 0) return 0;
    auto type = static_cast<int>(getLE(message, 8, 4));
    return type >= 1 && type <= 3 ? type : 0;
}

Bytes NTLMMessage::negotiate() {
    Bytes out(kSignature, kSignature + kSignatureSize);
    putLE(out, 1, 4);
    putLE(out, kNegotiateFlags, 4);
    putLE(out, 0, 8);  // no domain
    putLE(out, 0, 8);  // no workstation
    return out;
}

std::optional<NTLMMessage::Challenge> NTLMMessage::readChallenge(const Bytes& message) {
    if (typeOf(message) != 2 || message.size() < 32) return std::nullopt;
    Challenge challenge;
    challenge.flags = static_cast<std::uint32_t>(getLE(message, 20, 4));
    challenge.serverChallenge.assign(message.begin() + 24, message.begin() + 32);
    if (message.size() >= kChallengeHeaderSize) {
        auto info = readField(message, 40);
        if (!info) return std::nullopt;
        challenge.targetInfo = std::move(*info);
    }
    return challenge;
}

Bytes NTLMMessage::hmacMd5(const Bytes& key, const Bytes& data) {
    Bytes out(16);
    unsigned int length = 0;
    if (!HMAC(EVP_md5(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(), &length)) {
        throw std::runtime_error("HMAC-MD5 failed");
    }
    return out;
}

Bytes NTLMMessage::ntlmV2Hash(const std::string& user, const std::string& domain, const std::string& password) {
    return hmacMd5(md4(utf16le(password)), utf16le(Text::uppercase(user) + domain));
}

Bytes NTLMMessage::authenticate(const Challenge& challenge, const std::string& user, const std::string& domain,
                                const std::string& password, const Bytes& clientChallenge, std::uint64_t timestamp) {
    Bytes blob{1, 1, 0, 0, 0, 0, 0, 0};
    putLE(blob, timestamp, 8);
    append(blob, clientChallenge);
    putLE(blob, 0, 4);
    append(blob, challenge.targetInfo);
    putLE(blob, 0, 4);

    Bytes hash = ntlmV2Hash(user, domain, password);
    Bytes signedPart = challenge.serverChallenge;
    append(signedPart, blob);
    Bytes ntResponse = hmacMd5(hash, signedPart);
    append(ntResponse, blob);
    Bytes lmPart = challenge.serverChallenge;
    append(lmPart, clientChallenge);
    Bytes lmResponse = hmacMd5(hash, lmPart);
    append(lmResponse, clientChallenge);

    const Bytes domainBytes = utf16le(domain);
    const Bytes userBytes = utf16le(user);
    const Bytes workstation;
    const Bytes sessionKey;
    Bytes out(kSignature, kSignature + kSignatureSize);
    putLE(out, 3, 4);
    std::size_t offset = kAuthenticateHeaderSize;
    Bytes payload;
    for (const Bytes* field : std::initializer_list<const Bytes*>{&lmResponse, &ntResponse, &domainBytes, &userBytes, &workstation, &sessionKey}) {
        putField(out, *field, offset + payload.size());
        append(payload, *field);
    }
    putLE(out, kNegotiateFlags & (challenge.flags | kNegotiateUnicode), 4);
    append(out, payload);
    return out;
}

}  // namespace velora::platform::net
