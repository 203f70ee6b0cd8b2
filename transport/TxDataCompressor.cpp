/*
 * Compresses memory blocks and whole files to gzip format with zlib. setupStream() must succeed
 * before a piece is fed, each piece then runs through deflatePiece(), and closeStream() frees
 * zlib's state, at the latest from the destructor. One z_stream carries its history from piece to
 * piece, so pieces must come in order and their outputs be joined in that order. The static
 * helpers run this sequence on a local object; the file one has TxFileCodec supply the pieces.
 */
#include "transport/TxDataCompressor.h"

#include "platform/foundation/Format.h"
#include "transport/TxFileCodec.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {
// 15 gives zlib's largest window, 32 KB, and the added 16 asks for a gzip header and trailer.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;
}  // namespace

TxDataCompressor::~TxDataCompressor() {
    if (streamReady_) closeStream();
}

std::unique_ptr<TxDataCompressor> TxDataCompressor::compressor() {
    auto compressor = std::make_unique<TxDataCompressor>();
    compressor->setupStream();
    return compressor;
}

ErrorRef TxDataCompressor::setupStream() {
    if (streamReady_) return nullptr;
    zStream_ = z_stream{};
    int status = deflateInit2(&zStream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                              Z_DEFAULT_STRATEGY);
    if (status != Z_OK) return deflateErrorWithCode(status);
    streamReady_ = true;
    finished_ = false;
    return nullptr;
}

ErrorRef TxDataCompressor::closeStream() {
    if (!streamReady_) return nullptr;
    // Cleared first, so a later call or the destructor does not end the same stream twice.
    streamReady_ = false;
    int status = deflateEnd(&zStream_);
    // deflateEnd() answers Z_DATA_ERROR when a stream is dropped before it was finished; the
    // memory is freed all the same, so this is no error here.
    return status == Z_OK || status == Z_DATA_ERROR ? nullptr : deflateErrorWithCode(status);
}

std::optional<Bytes> TxDataCompressor::compressBytes(const std::uint8_t* bytes, std::size_t length, ErrorRef* error,
                                                     bool shouldFinish) {
    if (length == 0) return std::nullopt;
    return deflatePiece(bytes, length, error, shouldFinish);
}

std::optional<Bytes> TxDataCompressor::deflatePiece(const std::uint8_t* bytes, std::size_t length, ErrorRef* error,
                                                    bool shouldFinish) {
    // First guess at the output size and also the step to grow by: 1000 bytes start with a buffer
    // of 564, which becomes 1128 when full.
    const std::size_t growth = length / 2 + 64;
    Bytes output(growth);
    zStream_.next_in = const_cast<Bytef*>(bytes);
    zStream_.avail_in = static_cast<uInt>(length);
    // total_out counts from the start of the stream, so offsets into this piece's buffer are taken
    // relative to this value.
    const uLong startTotal = zStream_.total_out;
    do {
        std::size_t produced = zStream_.total_out - startTotal;
        if (produced >= output.size()) output.resize(output.size() + growth);
        zStream_.next_out = output.data() + produced;
        zStream_.avail_out = static_cast<uInt>(output.size() - produced);
        int status = deflate(&zStream_, shouldFinish ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            finished_ = true;
            break;
        }
        // Z_BUF_ERROR only means that no progress was possible, as when the round before filled
        // the buffer exactly and nothing is left.
        if (status != Z_OK && status != Z_BUF_ERROR) {
            if (error) *error = deflateErrorWithCode(status);
            return std::nullopt;
        }
    } while (zStream_.avail_out == 0);
    output.resize(zStream_.total_out - startTotal);
    return output;
}

std::optional<Bytes> TxDataCompressor::compressData(const Bytes& data, ErrorRef* error) {
    TxDataCompressor compressor;
    if (ErrorRef setupError = compressor.setupStream()) {
        if (error) *error = setupError;
        return std::nullopt;
    }
    return compressor.compressBytes(data.data(), data.size(), error, true);
}

bool TxDataCompressor::compressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                            ErrorRef* error) {
    TxDataCompressor compressor;
    if (ErrorRef setupError = compressor.setupStream()) {
        if (error) *error = setupError;
        return false;
    }
    TxFileCodec codec{"Compression", sourcePath, destinationPath};
    return codec.run(
        [&](const Bytes& piece, bool lastPiece, const TxFileCodec::Writer& write) -> ErrorRef {
            ErrorRef pieceError;
            auto compressed = compressor.compressBytes(piece.data(), piece.size(), &pieceError, lastPiece);
            // An empty piece also ends here, with no error set: it counts as success and writes
            // nothing.
            if (!compressed) return pieceError;
            return write(compressed->data(), compressed->size());
        },
        [&](const TxFileCodec::Writer& write) -> ErrorRef {
            // A source of an exact multiple of the piece size ends without a
            // finishing piece: close the gzip stream here.
            if (!compressor.finished_) {
                ErrorRef finishError;
                // Calls deflatePiece() directly, because compressBytes() turns away empty input.
                auto rest = compressor.deflatePiece(nullptr, 0, &finishError, true);
                if (!rest) return finishError;
                if (ErrorRef writeError = write(rest->data(), rest->size())) return writeError;
            }
            return compressor.closeStream();
        },
        error);
}

ErrorRef TxDataCompressor::deflateErrorWithCode(int code) {
    return TxHTTPRequestError::make(TxErrorCompression, format(kDeflateFailedFormat, code));
}

}  // namespace velora::transport
