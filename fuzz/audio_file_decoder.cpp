// A local music file, any bytes that begin as one of the containers the
// player takes (MP3, AAC, M4A, WAV, AIFF, CAF, AMR), decoded as the audio
// player decodes it: opened from memory, a piece read, then sought to the
// middle and read on to at most a few seconds of sound. Inputs that begin as
// anything else are passed over: libavformat would probe them as playlists
// and other formats that name further files. Nothing it opens reaches the
// network (LoopbackOnly).
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/media/AudioFileDecoder.h"
#include "platform/media/MediaSource.h"

using namespace velora::platform;
using namespace velora::platform::media;

namespace {

constexpr std::size_t kPieceFrames = 4096;
constexpr int kMostPieces = 40;

bool startsAs(const std::uint8_t* data, std::size_t size, std::size_t offset, const char* mark) {
    const std::size_t length = std::strlen(mark);
    return size >= offset + length && std::memcmp(data + offset, mark, length) == 0;
}

bool beginsAsPlayedContainer(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return false;
    return startsAs(data, size, 0, "ID3") || (data[0] == 0xFF && (data[1] & 0xE0) == 0xE0) ||
           startsAs(data, size, 4, "ftyp") || (startsAs(data, size, 0, "RIFF") && startsAs(data, size, 8, "WAVE")) ||
           (startsAs(data, size, 0, "FORM") && (startsAs(data, size, 8, "AIFF") || startsAs(data, size, 8, "AIFC"))) ||
           startsAs(data, size, 0, "caff") || startsAs(data, size, 0, "#!AMR");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!beginsAsPlayedContainer(data, size)) return 0;
    ErrorRef error;
    auto decoder = AudioFileDecoder::open(MediaSource::openBytes(std::vector<std::uint8_t>(data, data + size)), &error);
    if (!decoder) return 0;
    std::vector<float> samples;
    decoder->read(samples, kPieceFrames);
    decoder->seek(decoder->duration() / 2);
    for (int piece = 0; piece < kMostPieces; ++piece) {
        samples.clear();
        if (decoder->read(samples, kPieceFrames) != AudioFileDecoder::Status::Ok) break;
    }
    return 0;
}
