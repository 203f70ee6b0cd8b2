#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "transport/Namespace.h"

namespace velora::transport {

// Runs a piecewise codec from one file into another in 256 KiB pieces, with
// the error texts of the transport's file codecs ("Decompression of ..." or
// "Compression of ..."). The destination is created empty first; the codec
// writes its output through a writer as it goes, so none of it piles up.
class TxFileCodec {
public:
    static constexpr std::size_t kPieceSize = 256 * 1024;
    // Appends output to the destination; an error when that fails.
    using Writer = std::function<ErrorRef(const std::uint8_t* bytes, std::size_t count)>;
    // A piece in, its output to `write`. `lastPiece` is true when the piece
    // is shorter than kPieceSize.
    using Transform = std::function<ErrorRef(const Bytes& piece, bool lastPiece, const Writer& write)>;
    // After the last piece: writes what is still to come.
    using Finish = std::function<ErrorRef(const Writer& write)>;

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
