/*
 * Encrypts whole blocks with AES-128-ECB through an OpenSSL context made for the one call, so
 * calls share no state. The sizes are checked first; then init, padding off, update and final run
 * in that order, and a failure in any of them ends in an exception instead of partial output.
 */
#include "testserver/AesEcbCipher.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr std::size_t kBlockSize = 16;

}  // namespace

Bytes AesEcbCipher::encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plain) {
    if (key.size() != kBlockSize || plain.size() % kBlockSize != 0) {
        throw std::invalid_argument("AES-128-ECB needs a 16-byte key and whole blocks");
    }
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    // One spare block leaves OpenSSL room to write; the resize below cuts it off, so 32 bytes in
    // give 32 bytes out.
    Bytes cipher(plain.size() + kBlockSize);
    int written = 0;
    int finished = 0;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_EncryptUpdate(context.get(), cipher.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipher.data() + written, &finished) != 1) {
        throw std::runtime_error("OpenSSL refused AES-128-ECB");
    }
    cipher.resize(static_cast<std::size_t>(written + finished));
    return cipher;
}

}  // namespace velora::testserver
