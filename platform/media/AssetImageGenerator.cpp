/*
 * Produces a still picture from a video: it opens the source, picks a video stream, decodes up to
 * the requested time, converts the frame to a bitmap and, if asked, turns it by the track's
 * display matrix. The source, decoder and frames belong to one call, so no decoding state carries
 * over to the next. Any step that fails ends the call with an error and no image.
 */
#include "platform/media/AssetImageGenerator.h"

#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

#include "platform/graphics/Bitmap.h"
#include "platform/media/FramePicture.h"
#include "platform/media/MediaSource.h"

namespace velora::platform::media {

namespace {

using graphics::Bitmap;

// Mirroring comes before the turn; the two do not commute, so swapping them would give another
// picture for odd quarters.
struct Turn {
    int quarters = 0;  // clockwise
    bool mirrored = false;
};

// A stream without a display matrix gives the default Turn, which leaves the frame as it is.
Turn preferredTurn(const AVStream& stream) {
    const auto* matrix =
        reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return {};
    Turn turn;
    // A negative determinant means the matrix reflects, which rotation alone cannot do. Doubles
    // keep the products of two 32-bit entries from overflowing.
    turn.mirrored = static_cast<double>(matrix[0]) * matrix[4] - static_cast<double>(matrix[1]) * matrix[3] < 0;
    const double counterClockwise = av_display_rotation_get(matrix);
    // A degenerate matrix has no angle, and NaN must not reach lround.
    if (std::isnan(counterClockwise)) return turn;
    // FFmpeg's angle runs counter-clockwise, so it is negated. The added 4 lifts negative
    // remainders into 0 to 3: an angle of 90 gives -1, then 3 clockwise quarters.
    turn.quarters = static_cast<int>(((std::lround(-counterClockwise / 90.0) % 4) + 4) % 4);
    return turn;
}

// The frame, mirrored and then turned, as a new bitmap.
std::shared_ptr<Bitmap> turned(const Bitmap& source, Turn turn) {
    const int width = source.width();
    const int height = source.height();
    const bool sideways = turn.quarters % 2 == 1;
    auto target = Bitmap::create(sideways ? height : width, sideways ? width : height);
    if (!target) return nullptr;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int sx = turn.mirrored ? width - 1 - x : x;
            int tx = sx;
            int ty = y;
            // In a picture 4 wide and 2 high, one quarter sends the unmirrored top left pixel (0,
            // 0) to (1, 0), the top right of a target 2 wide and 4 high.
            switch (turn.quarters) {
            case 1: tx = height - 1 - y; ty = sx; break;
            case 2: tx = width - 1 - sx; ty = height - 1 - y; break;
            case 3: tx = y; ty = width - 1 - sx; break;
            default: break;
            }
            target->row(ty)[tx] = source.pixel(x, y);
        }
    }
    target->markDirty();
    return target;
}

// Decodes from the key frame before `seconds` up to the frame shown then.
FramePtr frameAt(MediaSource& source, int streamIndex, AVCodecContext& codec, double seconds, double& shownAt) {
    const AVStream* stream = source.format()->streams[streamIndex];
    const double timeBase = av_q2d(stream->time_base);
    av_seek_frame(source.format(), streamIndex, static_cast<std::int64_t>(seconds / timeBase), AVSEEK_FLAG_BACKWARD);
    PacketPtr packet(av_packet_alloc());
    FramePtr decoded(av_frame_alloc());
    FramePtr kept;
    bool inputEnded = false;
    while (true) {
        const int received = avcodec_receive_frame(&codec, decoded.get());
        if (received == 0) {
            const double at = decoded->best_effort_timestamp == AV_NOPTS_VALUE ? 0 : decoded->best_effort_timestamp * timeBase;
            // With frames at 0, 0.04 and 0.08 and 0.05 requested, the frame at 0.08 ends the
            // search and the one at 0.04 is returned; shownAt still holds its time. If even the
            // first frame is later than `seconds`, nothing is kept yet and that frame is used.
            if (kept && at > seconds + 1e-6) return kept;  // the one before is on screen at `seconds`
            // The clone holds its own reference, so `decoded` can be released and filled again.
            kept.reset(av_frame_clone(decoded.get()));
            shownAt = at;
            av_frame_unref(decoded.get());
            if (at >= seconds - 1e-6) return kept;
            continue;
        }
        // EAGAIN asks for more input. Any other result, the end included, stops the loop with the
        // last frame kept, or null if there was none.
        if (received != AVERROR(EAGAIN) || inputEnded) return kept;
        if (av_read_frame(source.format(), packet.get()) < 0) {
            inputEnded = true;
            // The null packet makes the decoder give out the frames it still holds back for
            // reordering; without it the last frames of a file could be missed.
            avcodec_send_packet(&codec, nullptr);
            continue;
        }
        // A packet is sent only after the decoder has asked for input. One that it rejects is
        // passed over and decoding goes on with the next.
        if (packet->stream_index == streamIndex) avcodec_send_packet(&codec, packet.get());
        av_packet_unref(packet.get());
    }
}

}  // namespace

std::optional<graphics::Image> AssetImageGenerator::copyCGImageAtTime(CMTime time, CMTime* actualTime,
                                                                       ErrorRef* error) const {
    const auto fail = [error](std::int64_t code, const char* description) -> std::optional<graphics::Image> {
        if (error) *error = Error::make(kErrorDomain, code, description);
        return std::nullopt;
    };
    // Each constructor fills one of the two sources, so without an asset the bytes must be there.
    auto source = asset_ ? MediaSource::openPath(asset_->location()) : MediaSource::openBytes(*bytes_);
    if (!source) return fail(kErrorFileFormatNotRecognized, "The file cannot be opened as media.");
    const int streamIndex = av_find_best_stream(source->format(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (streamIndex < 0) return fail(kErrorDecodeFailed, "The file has no video.");
    const AVStream& stream = *source->format()->streams[streamIndex];
    // The size is checked before a decoder is opened, so an oversized video costs no decoding.
    if (!FramePicture::isWithinLimits(stream.codecpar->width, stream.codecpar->height)) {
        return fail(kErrorDecodeFailed, "The video's frames are too large.");
    }
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    CodecContextPtr codec(decoder ? avcodec_alloc_context3(decoder) : nullptr);
    if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return fail(kErrorDecodeFailed, "The video cannot be decoded.");
    }
    double shownAt = 0;
    // A negative time is raised to 0 and so asks for the start.
    const FramePtr frame = frameAt(*source, streamIndex, *codec, std::max(0.0, time.seconds()), shownAt);
    auto bitmap = frame ? FramePicture::toBitmap(*frame) : nullptr;
    if (bitmap && appliesPreferredTrackTransform_) {
        const Turn turn = preferredTurn(stream);
        if (turn.quarters != 0 || turn.mirrored) bitmap = turned(*bitmap, turn);
    }
    if (!bitmap) return fail(kErrorDecodeFailed, "No frame of the video decodes.");
    // Written only on success, in units of 1/600 second: 0.04 s becomes 24/600.
    if (actualTime) *actualTime = CMTimeMake(std::llround(shownAt * 600), 600);
    // A turn has already been made in the pixels, so the image itself is marked Up.
    return graphics::Image(std::move(bitmap), 1.0, graphics::ImageOrientation::Up, false);
}

}  // namespace velora::platform::media
