// A download decompressed from its file, as the transfer does it: any bytes
// as the file, inflated into another under a small limit. Nothing may pass
// the limit, and the file must inflate exactly when the same bytes inflate
// at once in memory, to the same output.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/ScratchDataFolder.h"
#include "transport/TxDataDecompressor.h"

using velora::transport::TxDataDecompressor;

namespace {

constexpr std::uint64_t kAlwaysAllowed = 1 << 20;
constexpr std::uint64_t kRatio = 50;
constexpr std::uint64_t kStepSize = 64 * 1024;

std::string downloadPath;
std::string inflatedPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TxDataDecompressor::setLimit({kAlwaysAllowed, kRatio});
    const std::filesystem::path folder = velora::fuzz::useScratchDataFolder("gzip-file");
    downloadPath = folder / "download.gz";
    inflatedPath = folder / "download";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(downloadPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                          static_cast<std::streamsize>(size));
    const bool inflated = TxDataDecompressor::uncompressDataFromFile(downloadPath, inflatedPath);
    if (std::filesystem::file_size(inflatedPath) > kAlwaysAllowed + kRatio * size + kStepSize) std::abort();

    const auto whole = TxDataDecompressor::uncompressData(velora::platform::Bytes(data, data + size));
    if (inflated != whole.has_value()) std::abort();
    if (inflated) {
        std::ifstream file(inflatedPath, std::ios::binary);
        const velora::platform::Bytes written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (written != *whole) std::abort();
    }
    return 0;
}
