#pragma once

#include <optional>
#include <string>

#include <zlib.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Inflates zlib or gzip data (the header is detected) piece by piece: one
// object holds one zlib stream for its whole life, so consecutive calls
// continue the same body. Not thread-safe.
class TxDataDecompressor {
public:
    static constexpr const char* kInflateFailedFormat = "Decompression of data failed with code %i";

    TxDataDecompressor();
    ~TxDataDecompressor();
    TxDataDecompressor(const TxDataDecompressor&) = delete;
    TxDataDecompressor& operator=(const TxDataDecompressor&) = delete;

    static std::unique_ptr<TxDataDecompressor> decompressor();

    ErrorRef setupStream();
    ErrorRef closeStream();
    bool streamReady() const { return streamReady_; }
    // Whether the end of the compressed stream has been seen.
    bool reachedStreamEnd() const { return reachedEnd_; }

    // The bytes inflated from this piece; nullopt for an empty piece or on
    // error (then `error`, when given, receives it).
    std::optional<Bytes> uncompressBytes(const std::uint8_t* bytes, std::size_t length, ErrorRef* error = nullptr);

    // A whole body at once. A stream that stops before its end is an error
    // (code Z_BUF_ERROR), not a shorter success.
    static std::optional<Bytes> uncompressData(const Bytes& data, ErrorRef* error = nullptr);
    static bool uncompressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                       ErrorRef* error = nullptr);
    static ErrorRef inflateErrorWithCode(int code);

private:
    z_stream zStream_{};
    bool streamReady_ = false;
    bool reachedEnd_ = false;
};

}  // namespace velora::transport
