/*
 * Inflates zlib or gzip data from memory or from files, one fixed-size step at a time.
 * inflatePiece() does the work for both routes: uncompressBytes() gives it a sink that collects
 * the bytes, and the file helper gives it the codec's writer. setupStream() must come first, and
 * reachedStreamEnd() afterwards tells a complete body from one cut short. The limit is shared by
 * the whole process behind its own lock, while the rest of the state belongs to one object.
 */
#include "transport/TxDataDecompressor.h"

#include <array>
#include <mutex>

#include "platform/foundation/Format.h"
#include "transport/TxHTTPRequestError.h"
#include "transport/TxFileCodec.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

// 15 allows the largest window, and the added 32 makes zlib tell a zlib header from a gzip one by
// itself.
constexpr int kAutoDetectWindowBits = 15 + 32;
constexpr std::size_t kStepSize = 64 * 1024;

std::mutex& limitLock() {
    static std::mutex lock;
    return lock;
}

TxDataDecompressor::Limit& sharedLimit() {
    static TxDataDecompressor::Limit limit;
    return limit;
}

}  // namespace

TxDataDecompressor::Limit TxDataDecompressor::limit() {
    std::lock_guard guard(limitLock());
    return sharedLimit();
}

// Bodies already being inflated follow the new limit from their next step, as checkLimit() reads
// it each time. maxRatio must be above zero, because it is used as a divisor.
void TxDataDecompressor::setLimit(Limit limit) {
    std::lock_guard guard(limitLock());
    sharedLimit() = limit;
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
    // reachedEnd_ is left as it is, so reachedStreamEnd() still answers after closing, until the
    // next setupStream().
    streamReady_ = false;
    int status = inflateEnd(&zStream_);
    return status == Z_OK ? nullptr : inflateErrorWithCode(status);
}

ErrorRef TxDataDecompressor::checkLimit() const {
    const Limit allowed = limit();
    const std::uint64_t out = zStream_.total_out;
    const std::uint64_t in = zStream_.total_in;
    // Both totals cover the whole stream, not one piece. With the default limit, 20 MiB out
    // (20971520 / 100 = 209715) needs at least 209715 bytes read. Dividing the output instead of
    // multiplying the input keeps the check from overflowing.
    if (out <= allowed.bytesAlwaysAllowed || out / allowed.maxRatio <= in) return nullptr;
    return TxHTTPRequestError::make(TxErrorCompression, format(kInflateLimitFormat, std::to_string(out), std::to_string(in)));
}

ErrorRef TxDataDecompressor::inflatePiece(const std::uint8_t* bytes, std::size_t length, const Sink& sink) {
    // Pieces that arrive after the end of the stream are ignored without an error.
    if (!streamReady_ || reachedEnd_) return nullptr;
    std::array<std::uint8_t, kStepSize> step;
    zStream_.next_in = const_cast<Bytef*>(bytes);
    zStream_.avail_in = static_cast<uInt>(length);
    // Also once more after the input is used up: zlib may still hold output.
    do {
        zStream_.next_out = step.data();
        zStream_.avail_out = static_cast<uInt>(step.size());
        int status = inflate(&zStream_, Z_NO_FLUSH);
        // Z_BUF_ERROR passes, since it only means zlib needs more input. A stream that asks for a
        // preset dictionary (Z_NEED_DICT) fails here.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return inflateErrorWithCode(status);
        const std::size_t produced = step.size() - zStream_.avail_out;
        // Checked before the sink is called, so the step that goes over the limit is not
        // delivered, though earlier steps already were.
        if (ErrorRef limitError = checkLimit()) return limitError;
        if (produced > 0) {
            if (ErrorRef sinkError = sink(step.data(), produced)) return sinkError;
        }
        if (status == Z_STREAM_END) {
            // Bytes after the end of the gzip stream are not part of it.
            reachedEnd_ = true;
            return nullptr;
        }
        if (status == Z_BUF_ERROR) return nullptr;
    } while (zStream_.avail_in != 0 || zStream_.avail_out == 0);
    return nullptr;
}

std::optional<Bytes> TxDataDecompressor::uncompressBytes(const std::uint8_t* bytes, std::size_t length, ErrorRef* error) {
    if (length == 0) return std::nullopt;
    Bytes output;
    ErrorRef inflateError = inflatePiece(bytes, length, [&](const std::uint8_t* inflated, std::size_t count) -> ErrorRef {
        output.insert(output.end(), inflated, inflated + count);
        return nullptr;
    });
    if (inflateError) {
        if (error) *error = inflateError;
        return std::nullopt;
    }
    return output;
}

std::optional<Bytes> TxDataDecompressor::uncompressData(const Bytes& data, ErrorRef* error) {
    TxDataDecompressor decompressor;
    if (ErrorRef setupError = decompressor.setupStream()) {
        if (error) *error = setupError;
        return std::nullopt;
    }
    auto output = decompressor.uncompressBytes(data.data(), data.size(), error);
    // Input cut short inflates without a zlib error, so only the missing end of stream reveals it.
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
        [&](const Bytes& piece, bool, const TxFileCodec::Writer& write) {
            // The last-piece flag is not needed, because the compressed data marks its own end.
            return decompressor.inflatePiece(piece.data(), piece.size(), write);
        },
        [&](const TxFileCodec::Writer&) -> ErrorRef {
            if (!decompressor.reachedStreamEnd()) return inflateErrorWithCode(Z_BUF_ERROR);
            return decompressor.closeStream();
        },
        error);
}

ErrorRef TxDataDecompressor::inflateErrorWithCode(int code) {
    return TxHTTPRequestError::make(TxErrorCompression, format(kInflateFailedFormat, code));
}

}  // namespace velora::transport
