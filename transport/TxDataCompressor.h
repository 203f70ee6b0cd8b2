#pragma once

#include <memory>
#include <optional>
#include <string>

#include <zlib.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Deflates bytes into one gzip stream piece by piece; the piece given with
// `shouldFinish` closes the stream. Not thread-safe.
class TxDataCompressor {
public:
    static constexpr const char* kDeflateFailedFormat = "Compression of data failed with code %i";

    TxDataCompressor() = default;
    ~TxDataCompressor();
    TxDataCompressor(const TxDataCompressor&) = delete;
    TxDataCompressor& operator=(const TxDataCompressor&) = delete;

    static std::unique_ptr<TxDataCompressor> compressor();

    ErrorRef setupStream();
    ErrorRef closeStream();
    bool streamReady() const { return streamReady_; }

    // The compressed bytes of this piece; nullopt for an empty piece or on error.
    std::optional<Bytes> compressBytes(const std::uint8_t* bytes, std::size_t length, ErrorRef* error, bool shouldFinish);

    static std::optional<Bytes> compressData(const Bytes& data, ErrorRef* error = nullptr);
    static bool compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                     ErrorRef* error = nullptr);
    static ErrorRef deflateErrorWithCode(int code);

private:
    z_stream zStream_{};
    bool streamReady_ = false;
    bool finished_ = false;

    std::optional<Bytes> deflatePiece(const std::uint8_t* bytes, std::size_t length, ErrorRef* error, bool shouldFinish);
};

}  // namespace velora::transport
