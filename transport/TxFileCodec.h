#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Runs a piecewise codec from one file into another in 256 KiB pieces, with
// the error texts of the transport's file codecs ("Decompression of ..." or
// "Compression of ..."). The destination is created empty first.
class TxFileCodec {
public:
    static constexpr std::size_t kPieceSize = 256 * 1024;
    // A piece in, its output out; nullopt on error (with the error set).
    // `lastPiece` is true when the piece is shorter than kPieceSize.
    using Transform = std::function<std::optional<Bytes>(const Bytes& piece, bool lastPiece, ErrorRef* error)>;
    // After the last piece: bytes still to write, or an error.
    using Finish = std::function<ErrorRef(Bytes& tail)>;

    TxFileCodec(std::string operation, std::string sourcePath, std::string destinationPath);

    bool run(const Transform& transform, const Finish& finish, ErrorRef* error) const;

private:
    std::string operation_;
    std::string sourcePath_;
    std::string destinationPath_;

    bool failWith(ErrorRef* error, ErrorRef reason) const;
    ErrorRef textError(const std::string& format, ErrorRef underlying = nullptr) const;
};

}  // namespace velora::transport
