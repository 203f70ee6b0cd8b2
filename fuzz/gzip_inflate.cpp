// The transport's inflater on any bytes, at once and piece by piece under a
// small limit: both must agree, and nothing may pass the limit.
#include <cstdint>
#include <cstdlib>

#include "transport/TxDataDecompressor.h"

using namespace velora::transport;

namespace {

constexpr std::uint64_t kAlwaysAllowed = 1 << 20;
constexpr std::uint64_t kRatio = 50;
constexpr std::uint64_t kStepSize = 64 * 1024;

// Set during static initialization, so the limit is in place before libFuzzer passes the first
// input; the comma expression just gives the constant a value.
const bool limited = (TxDataDecompressor::setLimit({kAlwaysAllowed, kRatio}), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velora::platform::Bytes input(data, data + size);
    auto whole = TxDataDecompressor::uncompressData(input);

    TxDataDecompressor decompressor;
    decompressor.setupStream();
    velora::platform::Bytes inflated;
    velora::platform::ErrorRef error;
    const std::size_t half = size / 2;
    // With size 1, half is 0: the empty first piece is skipped and the second carries the byte. An
    // error in the first piece keeps the second from being fed.
    for (auto [from, count] : {std::pair{std::size_t{0}, half}, std::pair{half, size - half}}) {
        if (error || count == 0) continue;
        error = decompressor.inflatePiece(data + from, count, [&](const std::uint8_t* bytes, std::size_t length) {
            inflated.insert(inflated.end(), bytes, bytes + length);
            return velora::platform::ErrorRef();
        });
    }
    // For 1000 input bytes the bound is 1048576 + 50000 + 65536 = 1164112, checked even when a
    // piece failed.
    if (inflated.size() > kAlwaysAllowed + kRatio * size + kStepSize) std::abort();
    // Bytes are compared just when both ways finished, since a stream cut short can leave partial
    // output in inflated.
    if (whole && !error && decompressor.reachedStreamEnd() && *whole != inflated) std::abort();
    return 0;
}
