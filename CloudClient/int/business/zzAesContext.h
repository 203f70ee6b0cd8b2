#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/foundation/Value.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The sign-in reply's AES-128 key schedule: encryption round keys 0 to 10 and
// the decryption round keys of the equivalent inverse cipher (round key 10,
// then 9 down to 1 through InvMixColumns, then 0). Decryption only; the
// service never encrypts. Plain data, safe on any thread that owns it.
struct zzAesContext {
    static constexpr std::size_t kBlockSize = 16;
    static constexpr std::size_t kKeySize = 16;
    static constexpr int kRounds = 10;
    static constexpr std::size_t kScheduleWords = 4 * (kRounds + 1);

    std::array<std::uint32_t, kScheduleWords> encryptionKeys{};
    std::array<std::uint32_t, kScheduleWords> decryptionKeys{};
    std::array<std::uint8_t, kBlockSize> iv{};
    std::uint32_t blockSize = 0;
};

// Modes 0 to 2 also prepare the decryption keys; no vector means zeros.
void zzAesSetup(zzAesContext& context, int mode, const std::uint8_t* key, const std::uint8_t* iv);
// The key expansion of FIPS 197 for a 16-byte key.
void zzAesExpandKey(const std::uint8_t* key, zzAesContext& context);
// InvMixColumns of the four words of one round key.
void zzAesInvMixColumns(const std::uint32_t* roundKey, std::uint32_t* destination);
// Whole 16-byte blocks, each alone; length must be a multiple of 16.
void zzAesDecryptBlocks(const zzAesContext& context, std::uint8_t* out, const std::uint8_t* in, std::size_t length);
std::size_t zzAesRoundUp(std::size_t length, std::size_t blockSize);

// ECB decryption under the first 16 bytes of the key. False, with nothing in
// plain, when the cipher is not whole blocks, the key is short or memory runs out.
bool zzAesDecryptEcb(std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> key, Bytes& plain);

}  // namespace velora::cloud
