/*
 * Decrypts AES-128 in ECB mode with lookup tables computed at compile time from the cipher's
 * definition. zzAesDecryptEcb checks the sizes, zzAesSetup expands the key into the context, and
 * zzAesDecryptBlocks then walks the data sixteen bytes at a time. Setup must come first and with a
 * mode of 0 to 2, because the block routine reads only the decryption keys. Words are big-endian
 * throughout: the first byte of a column sits in the top eight bits.
 */
#include "CloudClient/int/business/zzAesContext.h"

#include <algorithm>
#include <bit>
#include <new>

#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

using Table = std::array<std::uint32_t, 256>;
using ByteTable = std::array<std::uint8_t, 256>;

constexpr std::uint8_t xtime(std::uint8_t x) {
    // Doubling in GF(2^8): a top bit that falls out is folded back as 0x1b, so 0x57 gives 0xae and
    // 0xae gives 0x47.
    return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// Shift-and-add product, with XOR as the addition: multiply(0x57, 3) is 0x57 ^ 0xae = 0xf9.
constexpr std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    std::uint8_t product = 0;
    for (; b; b >>= 1, a = xtime(a)) {
        if (b & 1) product ^= a;
    }
    return product;
}

constexpr std::uint8_t rotateLeft(std::uint8_t x, int by) {
    return static_cast<std::uint8_t>((x << by) | (x >> (8 - by)));
}

// The S-box from its definition: the inverse in GF(2^8), then the affine map.
constexpr ByteTable makeSbox() {
    ByteTable exp{};
    ByteTable log{};
    std::uint8_t x = 1;
    // The powers 0 to 254 of 3 visit each nonzero byte once, which fills both tables; log[0] is
    // never set and must not be used.
    for (int i = 0; i < 255; ++i) {
        exp[i] = x;
        log[x] = static_cast<std::uint8_t>(i);
        x = multiply(x, 3);
    }
    ByteTable box{};
    for (int b = 0; b < 256; ++b) {
        // The inverse of 3^n is 3^(255 - n). The modulo is for b = 1, whose log is 0: exponent 255
        // wraps to 0. Zero has no inverse and stands for itself, so box[0] is 0x63.
        std::uint8_t inverse = b == 0 ? 0 : exp[(255 - log[b]) % 255];
        box[b] = inverse ^ rotateLeft(inverse, 1) ^ rotateLeft(inverse, 2) ^ rotateLeft(inverse, 3) ^
                 rotateLeft(inverse, 4) ^ 0x63;
    }
    return box;
}

// The box must be a permutation; then each slot of the inverse is written exactly once.
constexpr ByteTable makeInverse(const ByteTable& box) {
    ByteTable inverse{};
    for (int b = 0; b < 256; ++b) inverse[box[b]] = static_cast<std::uint8_t>(b);
    return inverse;
}

// Td0: the inverse S-box followed by InvMixColumns of a one-byte column;
// Td1 to Td3 are its byte rotations.
constexpr std::array<Table, 4> makeDecryptionTables(const ByteTable& inverseBox) {
    std::array<Table, 4> tables{};
    for (int b = 0; b < 256; ++b) {
        std::uint8_t s = inverseBox[b];
        std::uint32_t word = std::uint32_t{multiply(s, 0x0e)} << 24 | std::uint32_t{multiply(s, 0x09)} << 16 |
                             std::uint32_t{multiply(s, 0x0d)} << 8 | std::uint32_t{multiply(s, 0x0b)};
        // Rotating right by one byte turns the matrix column for row 0 into the one for row 1 (0e
        // 09 0d 0b becomes 0b 0e 09 0d), so table t serves the byte of row t.
        for (int t = 0; t < 4; ++t) tables[t][b] = std::rotr(word, 8 * t);
    }
    return tables;
}

// The order counts: each of these three tables is built from the one before.
constexpr ByteTable kSbox = makeSbox();
constexpr ByteTable kInverseSbox = makeInverse(kSbox);
constexpr std::array<Table, 4> kTd = makeDecryptionTables(kInverseSbox);
// One constant for each derived round key, held in the top byte because the schedule changes byte
// 0 only; doubling 0x80 wraps to 0x1b.
constexpr std::array<std::uint32_t, 10> kRoundConstants = {0x01000000, 0x02000000, 0x04000000, 0x08000000,
                                                           0x10000000, 0x20000000, 0x40000000, 0x80000000,
                                                           0x1b000000, 0x36000000};
constexpr int kDecryptionKeyModes = 3;

std::uint32_t loadWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void storeWord(std::uint32_t word, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(word >> 24);
    p[1] = static_cast<std::uint8_t>(word >> 16);
    p[2] = static_cast<std::uint8_t>(word >> 8);
    p[3] = static_cast<std::uint8_t>(word);
}

// Index 0 is the most significant byte, so the index is also the row in the state:
// byteOf(0x11223344, 1) is 0x22.
std::uint8_t byteOf(std::uint32_t word, int index) { return static_cast<std::uint8_t>(word >> (24 - 8 * index)); }

std::uint32_t subWord(std::uint32_t word) {
    return std::uint32_t{kSbox[byteOf(word, 0)]} << 24 | std::uint32_t{kSbox[byteOf(word, 1)]} << 16 |
           std::uint32_t{kSbox[byteOf(word, 2)]} << 8 | kSbox[byteOf(word, 3)];
}

// One inverse round column: the bytes come from the state's columns c, c-1,
// c-2 and c-3 (ShiftRows undone).
std::uint32_t inverseRoundColumn(const std::uint32_t* s, int c, std::uint32_t roundKey) {
    return kTd[0][byteOf(s[c], 0)] ^ kTd[1][byteOf(s[(c + 3) % 4], 1)] ^ kTd[2][byteOf(s[(c + 2) % 4], 2)] ^
           kTd[3][byteOf(s[(c + 1) % 4], 3)] ^ roundKey;
}

// The final round has no InvMixColumns, so it takes bytes from the plain inverse S-box; the
// pattern of source columns is that of the other rounds.
std::uint32_t lastRoundColumn(const std::uint32_t* s, int c, std::uint32_t roundKey) {
    return (std::uint32_t{kInverseSbox[byteOf(s[c], 0)]} << 24 |
            std::uint32_t{kInverseSbox[byteOf(s[(c + 3) % 4], 1)]} << 16 |
            std::uint32_t{kInverseSbox[byteOf(s[(c + 2) % 4], 2)]} << 8 |
            kInverseSbox[byteOf(s[(c + 1) % 4], 3)]) ^
           roundKey;
}

// Uses the keys front to back, as they are already stored in decryption order. The whole block is
// loaded before anything is stored, so out may be the same buffer as in.
void decryptBlock(const std::uint32_t* keys, std::uint8_t* out, const std::uint8_t* in) {
    std::uint32_t state[4];
    for (int c = 0; c < 4; ++c) state[c] = loadWord(in + 4 * c) ^ keys[c];
    for (int round = 1; round < zzAesContext::kRounds; ++round) {
        // Each new column needs bytes from all four old ones, so the state is replaced only once
        // the round is complete.
        std::uint32_t next[4];
        for (int c = 0; c < 4; ++c) next[c] = inverseRoundColumn(state, c, keys[4 * round + c]);
        std::copy(next, next + 4, state);
    }
    for (int c = 0; c < 4; ++c) storeWord(lastRoundColumn(state, c, keys[4 * zzAesContext::kRounds + c]), out + 4 * c);
}

// The table rounds mix the columns before the round key is added, so the middle keys have to be
// mixed as well; encryption round 9 lands at decryption round 1. The two outer keys are copied
// unchanged because no mixing step moves across them.
void prepareDecryptionKeys(zzAesContext& context) {
    const auto& forward = context.encryptionKeys;
    auto& backward = context.decryptionKeys;
    constexpr int last = zzAesContext::kRounds;
    std::copy_n(forward.begin() + 4 * last, 4, backward.begin());
    for (int round = 1; round < last; ++round) {
        zzAesInvMixColumns(forward.data() + 4 * (last - round), backward.data() + 4 * round);
    }
    std::copy_n(forward.begin(), 4, backward.begin() + 4 * last);
}

}  // namespace

void zzAesSetup(zzAesContext& context, int mode, const std::uint8_t* key, const std::uint8_t* iv) {
    zzAesExpandKey(key, context);
    if (iv) {
        std::copy_n(iv, zzAesContext::kBlockSize, context.iv.begin());
    } else {
        context.iv.fill(0);
    }
    context.blockSize = zzAesContext::kBlockSize;
    // Derived from the encryption keys, so the expansion has to be done by now. Another mode
    // leaves the decryption keys as they were, zeros in a fresh context.
    if (mode >= 0 && mode < kDecryptionKeyModes) prepareDecryptionKeys(context);
}

void zzAesExpandKey(const std::uint8_t* key, zzAesContext& context) {
    auto& words = context.encryptionKeys;
    for (int i = 0; i < 4; ++i) words[i] = loadWord(key + 4 * i);
    for (std::size_t i = 4; i < zzAesContext::kScheduleWords; ++i) {
        std::uint32_t temp = words[i - 1];
        // Rotating right by 24 is rotating left by one byte: 0x01020304 becomes 0x02030401. Word 4
        // takes constant 0 and word 40 the last one, constant 9.
        if (i % 4 == 0) temp = subWord(std::rotr(temp, 24)) ^ kRoundConstants[i / 4 - 1];
        words[i] = words[i - 4] ^ temp;
    }
}

// The decryption tables undo the S-box before they mix; passing each byte through kSbox first
// cancels that and leaves the mixing alone. Each word is read before it is written, so a key can
// be converted in place.
void zzAesInvMixColumns(const std::uint32_t* roundKey, std::uint32_t* destination) {
    for (int c = 0; c < 4; ++c) {
        std::uint32_t word = roundKey[c];
        destination[c] = kTd[0][kSbox[byteOf(word, 0)]] ^ kTd[1][kSbox[byteOf(word, 1)]] ^
                         kTd[2][kSbox[byteOf(word, 2)]] ^ kTd[3][kSbox[byteOf(word, 3)]];
    }
}

void zzAesDecryptBlocks(const zzAesContext& context, std::uint8_t* out, const std::uint8_t* in, std::size_t length) {
    // A partial block at the end is not processed: of 40 bytes, 32 are decrypted and the last 8 of
    // out stay as they were.
    for (std::size_t offset = 0; offset + zzAesContext::kBlockSize <= length; offset += zzAesContext::kBlockSize) {
        decryptBlock(context.decryptionKeys.data(), out + offset, in + offset);
    }
}

// 17 with blocks of 16 gives 32, while 16 and 0 stay as they are. blockSize must not be zero.
std::size_t zzAesRoundUp(std::size_t length, std::size_t blockSize) {
    return (length + blockSize - 1) / blockSize * blockSize;
}

bool zzAesDecryptEcb(std::span<const std::uint8_t> cipher, std::span<const std::uint8_t> key, Bytes& plain) {
    plain.clear();
    // An empty cipher passes this test, given a long enough key, and gives an empty plain with
    // true.
    if (cipher.size() % zzAesContext::kBlockSize != 0 || key.size() < zzAesContext::kKeySize) return false;
    try {
        plain.resize(zzAesRoundUp(cipher.size(), zzAesContext::kBlockSize));
    } catch (const std::bad_alloc&) {
        return false;
    }
    zzAesContext context;
    zzAesSetup(context, 0, key.data(), nullptr);
    // Padding is not removed: plain stays as long as the cipher, and any padding is left to the
    // caller.
    zzAesDecryptBlocks(context, plain.data(), cipher.data(), cipher.size());
    return true;
}

}  // namespace velora::cloud
