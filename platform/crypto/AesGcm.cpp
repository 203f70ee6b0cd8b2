/*
 * Encrypts and decrypts byte strings with AES-256-GCM, each box being the nonce, then ciphertext
 * as long as the plaintext, then the tag. seal() fills that layout in one buffer and open() cuts
 * it apart again, so the two must change together. Both take a new OpenSSL context per call and
 * share no state. A failed seal throws, while a box that fails to decrypt gives back nothing.
 */
#include "platform/crypto/AesGcm.h"

#include <openssl/evp.h>

#include <climits>
#include <memory>
#include <stdexcept>

#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/Namespace.h"

namespace velora::platform::crypto {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) throw std::runtime_error("cipher context failed");
    return context;
}

void checkSizes(std::span<const std::uint8_t> key, std::size_t length) {
    if (key.size() != AesGcm::kKeySize) throw std::invalid_argument("AES-256-GCM takes a 32-byte key");
    // OpenSSL's update calls take lengths as int, so this keeps the casts below from narrowing.
    if (length > INT_MAX) throw std::length_error("too long for one AES-GCM box");
}

}  // namespace

Bytes AesGcm::seal(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plaintext) {
    checkSizes(key, plaintext.size());
    Bytes box = SecureRandom::bytes(kNonceSize);
    // Five bytes of plaintext make a box of 12 + 5 + 16 = 33. Resizing comes before the ciphertext
    // pointer is taken because it may move the buffer.
    box.resize(kNonceSize + plaintext.size() + kTagSize);
    std::uint8_t* ciphertext = box.data() + kNonceSize;
    CipherContext context = newContext();
    int written = 0;
    int finished = 0;
    // The nonce is read from the front of the box; 12 bytes is OpenSSL's default length for GCM,
    // so none is set. The tag exists only after the final step.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), box.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), ciphertext, &written, plaintext.data(), static_cast<int>(plaintext.size())) !=
            1 ||
        EVP_EncryptFinal_ex(context.get(), ciphertext + written, &finished) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                            ciphertext + plaintext.size()) != 1) {
        throw std::runtime_error("AES-GCM sealing failed");
    }
    return box;
}

std::optional<Bytes> AesGcm::open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> box) {
    // Keeps the unsigned subtraction below from wrapping; a box of exactly 28 bytes leaves an
    // empty ciphertext.
    if (box.size() < kNonceSize + kTagSize) return std::nullopt;
    checkSizes(key, box.size());
    const std::span<const std::uint8_t> ciphertext = box.subspan(kNonceSize, box.size() - kNonceSize - kTagSize);
    Bytes tag(box.end() - kTagSize, box.end());
    Bytes plaintext(ciphertext.size());
    CipherContext context = newContext();
    int written = 0;
    int finished = 0;
    // The expected tag must be set before the final step, which compares it. Until that succeeds
    // the decrypted bytes are unauthenticated, so they are not returned.
    const bool opened =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), box.data()) == 1 &&
        EVP_DecryptUpdate(context.get(), plaintext.data(), &written, ciphertext.data(),
                          static_cast<int>(ciphertext.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), plaintext.data() + written, &finished) == 1;
    if (!opened) return std::nullopt;
    return plaintext;
}

}  // namespace velora::platform::crypto
