/*
 * Wraps the Base64 codec and the MD5 digest for texts, and digests files piece by piece so that
 * memory use does not grow with the file. Failures of decoding or reading come back as nullopt.
 */
#include "formats/codec/Utility.h"

#include <unicode/ustring.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "formats/codec/Base64Codec.h"
#include "platform/crypto/Hex.h"
#include "platform/crypto/Md5Context.h"
#include "formats/codec/Namespace.h"

namespace velora::formats::codec {

namespace {

// Large reads: a digest of a large file is bound by the disk, not by calls.
constexpr std::size_t kFileReadPiece = 1 << 20;

bool isUtf8(const Bytes& bytes) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // A dry run without a destination: ICU only measures the UTF-16 length. Valid non-empty text
    // therefore ends in a buffer overflow status, which counts as success, while malformed bytes
    // give another error.
    u_strFromUTF8(nullptr, 0, &length, reinterpret_cast<const char*>(bytes.data()),
                  static_cast<int32_t>(bytes.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<std::string> Utility::base64Encode(std::string_view text) {
    return Base64Codec::stringByEncodingData(Digest::bytesOf(text));
}

std::optional<std::string> Utility::base64Decode(std::string_view text) {
    auto bytes = Base64Codec::decodeData(Digest::bytesOf(text));
    if (!bytes || !isUtf8(*bytes)) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// The conversion to string_view looks for the terminator, so the pointer must not be null.
std::string Utility::Md5Encode(const char* zeroTerminated) { return md5Encode(zeroTerminated); }

std::string Utility::md5Encode(std::string_view text) {
    return Hex::encode(Digest::md5(Digest::bytesOf(text)), Hex::Case::Upper);
}

std::optional<std::string> Utility::md5FileEncode(const std::string& path, std::stop_token stop) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    // Unbuffered: every read goes straight into the piece.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    Md5Context context;
    std::vector<std::uint8_t> piece(kFileReadPiece);
    // fread answers 0 both at the end of the file and on an error, so ferror has to tell them
    // apart after the loop.
    while (std::size_t read = std::fread(piece.data(), 1, piece.size(), file.get())) {
        if (stop.stop_requested()) return std::nullopt;
        context.update(std::span(piece.data(), read));
    }
    if (std::ferror(file.get()) || stop.stop_requested()) return std::nullopt;
    return Hex::encode(context.final(), Hex::Case::Upper);
}

}  // namespace velora::formats::codec
