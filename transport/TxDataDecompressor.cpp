#include "transport/TxDataDecompressor.h"

#include "platform/foundation/Format.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/TxFileCodec.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {
constexpr int kAutoDetectWindowBits = 15 + 32;
}

TxDataDecompressor::TxDataDecompressor() = default;

TxDataDecompressor::~TxDataDecompressor() {
    if (streamReady_) closeStream();
}

std::unique_ptr<TxDataDecompressor> TxDataDecompressor::decompressor() {
    auto decompressor = std::make_unique<TxDataDecompressor>();
    decompressor->setupStream();
    return decompressor;
}

ErrorRef TxDataDecompressor::setupStream() {
    if (streamReady_) return nullptr;
    zStream_ = z_stream{};
    int status = inflateInit2(&zStream_, kAutoDetectWindowBits);
    if (status != Z_OK) return inflateErrorWithCode(status);
    streamReady_ = true;
    reachedEnd_ = false;
    return nullptr;
}

ErrorRef TxDataDecompressor::closeStream() {
    if (!streamReady_) return nullptr;
    streamReady_ = false;
    int status = inflateEnd(&zStream_);
    return status == Z_OK ? nullptr : inflateErrorWithCode(status);
}

std::optional<Bytes> TxDataDecompressor::uncompressBytes(const std::uint8_t* bytes, std::size_t length, ErrorRef* error) {
    if (length == 0) return std::nullopt;
    if (!streamReady_ || reachedEnd_) return Bytes{};
    Bytes output(length + length / 2);
    zStream_.next_in = const_cast<Bytef*>(bytes);
    zStream_.avail_in = static_cast<uInt>(length);
    const uLong startTotal = zStream_.total_out;
    while (zStream_.avail_in != 0) {
        std::size_t produced = zStream_.total_out - startTotal;
        if (produced >= output.size()) output.resize(output.size() + length / 2 + 1);
        zStream_.next_out = output.data() + produced;
        zStream_.avail_out = static_cast<uInt>(output.size() - produced);
        int status = inflate(&zStream_, Z_NO_FLUSH);
        if (status == Z_STREAM_END) {
            reachedEnd_ = true;
            break;
        }
        if (status != Z_OK) {
            if (error) *error = inflateErrorWithCode(status);
            return std::nullopt;
        }
    }
    output.resize(zStream_.total_out - startTotal);
    return output;
}

std::optional<Bytes> TxDataDecompressor::uncompressData(const Bytes& data, ErrorRef* error) {
    TxDataDecompressor decompressor;
    if (ErrorRef setupError = decompressor.setupStream()) {
        if (error) *error = setupError;
        return std::nullopt;
    }
    auto output = decompressor.uncompressBytes(data.data(), data.size(), error);
    if (output && !decompressor.reachedStreamEnd()) {
        if (error) *error = inflateErrorWithCode(Z_BUF_ERROR);
        return std::nullopt;
    }
    return output;
}

bool TxDataDecompressor::uncompressDataFromFile(const std::string& sourcePath, const std::string& destinationPath,
                                                ErrorRef* error) {
    TxDataDecompressor decompressor;
    if (ErrorRef setupError = decompressor.setupStream()) {
        if (error) *error = setupError;
        return false;
    }
    TxFileCodec codec{"Decompression", sourcePath, destinationPath};
    return codec.run(
        [&](const Bytes& piece, bool, ErrorRef* pieceError) {
            return decompressor.uncompressBytes(piece.data(), piece.size(), pieceError);
        },
        [&](Bytes&) -> ErrorRef {
            if (!decompressor.reachedStreamEnd()) return inflateErrorWithCode(Z_BUF_ERROR);
            return decompressor.closeStream();
        },
        error);
}

ErrorRef TxDataDecompressor::inflateErrorWithCode(int code) {
    return TxHTTPRequestError::make(TxErrorCompression, format(kInflateFailedFormat, code));
}

}  // namespace velora::transport
