/*
 * Counts the audio frames in a file by decoding it from start to end with FFmpeg. Packets of the
 * chosen stream go into the decoder one at a time, and it is emptied after each; a last flush
 * fetches what it still holds. Smart pointers release the FFmpeg objects on each way out,
 * including the throws.
 */
#include "support/media/ReferenceDecode.h"

#include <memory>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

namespace {

struct FormatCloser {
    // FFmpeg's release functions take the address of the pointer and set it to null; here that is
    // the parameter's own copy.
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Takes frames until the decoder wants more input, has reached its end or fails, all of which give
// a nonzero result. Samples are counted per channel, so a stereo frame of 1152 samples adds 1152,
// not 2304.
std::uint64_t receiveAll(AVCodecContext& codec, AVFrame& frame) {
    std::uint64_t frames = 0;
    while (avcodec_receive_frame(&codec, &frame) == 0) {
        frames += static_cast<std::uint64_t>(frame.nb_samples);
        av_frame_unref(&frame);
    }
    return frames;
}

}  // namespace

std::uint64_t ReferenceDecode::frameCount(const std::string& path) {
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) != 0) throw std::runtime_error("cannot open " + path);
    // Ownership starts only after a successful open, since a failed one leaves no context to
    // close.
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    const AVCodec* decoder = nullptr;
    if (avformat_find_stream_info(format.get(), nullptr) < 0) throw std::runtime_error("no streams in " + path);
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0) throw std::runtime_error("no audio in " + path);
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar);
    // Has to be set before the decoder is opened.
    codec->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
    if (avcodec_open2(codec.get(), decoder, nullptr) != 0) throw std::runtime_error("cannot decode " + path);
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::uint64_t frames = 0;
    while (av_read_frame(format.get(), packet.get()) == 0) {
        // Packets of other streams, and those the decoder refuses, add nothing to the count.
        if (packet->stream_index == stream && avcodec_send_packet(codec.get(), packet.get()) == 0) {
            frames += receiveAll(*codec, *frame);
        }
        // Each packet read holds a reference that must be dropped before the next read, whether it
        // was decoded or not.
        av_packet_unref(packet.get());
    }
    // A null packet tells the decoder that the input has ended, so it gives out the frames it was
    // still delaying.
    avcodec_send_packet(codec.get(), nullptr);
    return frames + receiveAll(*codec, *frame);
}

}  // namespace velora::testsupport
