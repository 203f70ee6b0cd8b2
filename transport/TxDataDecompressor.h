#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <zlib.h>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Inflates zlib or gzip data (the header is detected) piece by piece: one
// object holds one zlib stream for its whole life, so consecutive calls
// continue the same body. Output comes in steps of a fixed buffer, and the
// process-wide limit() bounds how far a body may inflate, so a small body
// that would inflate without end (a compression bomb) stops with an error
// instead of filling memory or disk. Not thread-safe (limit() is).
class TxDataDecompressor {
public:
    static constexpr const char* kInflateFailedFormat = "Decompression of data failed with code %i";
    static constexpr const char* kInflateLimitFormat =
        "Decompression of data stopped: %@ bytes inflated from %@, more than the inflate limit allows";

    // Past `bytesAlwaysAllowed` inflated bytes, a body may inflate to at most
    // `maxRatio` times the compressed bytes read so far.
    struct Limit {
        std::uint64_t bytesAlwaysAllowed = 16 * 1024 * 1024;
        std::uint64_t maxRatio = 100;
    };
    static Limit limit();
    static void setLimit(Limit limit);

    // Takes each step's inflated bytes; an error stops the inflating.
    using Sink = std::function<ErrorRef(const std::uint8_t* bytes, std::size_t count)>;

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

    // Inflates a piece, handing the output to `sink` one buffer at a time.
    ErrorRef inflatePiece(const std::uint8_t* bytes, std::size_t length, const Sink& sink);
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

    ErrorRef checkLimit() const;
};

}  // namespace velora::transport
