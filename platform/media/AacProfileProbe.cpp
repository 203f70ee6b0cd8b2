/*
 * Finds out whether an AAC stream carries high-efficiency extensions by decoding one packet with
 * FFmpeg, then turns the answer into a list of formats the stream can be played as. probe() opens
 * a decoder on the cookie and compares what it reports before and after decoding; whatever step
 * fails, the default Result is returned. formatList() only computes, from a base description and
 * such a Result.
 */
#include "platform/media/AacProfileProbe.h"

#include <cstring>

#include "platform/media/FfmpegHandles.h"

namespace velora::platform::media {

namespace {

// The low 16 bits carry the channel count, 2 here and 1 for mono.
constexpr std::uint32_t kStereoLayoutTag = (101u << 16) | 2;  // the platform's stereo channel layout
constexpr std::uint32_t kMonoLayoutTag = (100u << 16) | 1;

// FFmpeg may read past the end of its input, so zeroed padding follows the bytes. The buffer comes
// from FFmpeg's allocator because the codec context frees its extradata that way. An empty input
// still gives a buffer, so null means only that memory ran out.
std::uint8_t* paddedCopy(std::span<const std::uint8_t> bytes) {
    auto* copy = static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (copy && !bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
}

}  // namespace

AacProfileProbe::Result AacProfileProbe::probe(std::span<const std::uint8_t> cookie, std::span<const std::uint8_t> packet) {
    prepareFfmpeg();
    Result result;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    CodecContextPtr context(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!context) return result;
    context->extradata = paddedCopy(cookie);
    context->extradata_size = static_cast<int>(cookie.size());
    if (!context->extradata || avcodec_open2(context.get(), codec, nullptr) < 0) return result;
    // Read before decoding, since the decoder may update the rate once it meets the extension.
    const int coreRate = context->sample_rate;

    PacketPtr input(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!input || !frame || av_new_packet(input.get(), static_cast<int>(packet.size())) < 0) return result;
    if (!packet.empty()) std::memcpy(input->data, packet.data(), packet.size());
    if (avcodec_send_packet(context.get(), input.get()) < 0) return result;
    // A decoder that wants more input before giving a frame also ends here.
    if (avcodec_receive_frame(context.get(), frame.get()) < 0) return result;

    // Parametric stereo builds on band replication, so it sets both flags. The rate comparison
    // finds extensions the profile does not name: a core of 22050 whose frame comes out at 44100
    // counts. An unknown core rate of 0 skips it.
    result.parametricStereo = context->profile == FF_PROFILE_AAC_HE_V2;
    result.sbr = result.parametricStereo || context->profile == FF_PROFILE_AAC_HE ||
                 (coreRate > 0 && frame->sample_rate >= 2 * coreRate);
    return result;
}

std::vector<AudioFormatListItem> AacProfileProbe::formatList(const AudioStreamBasicDescription& base,
                                                             const Result& profile) {
    std::vector<AudioFormatListItem> list;
    // `base` has to describe the core stream, as rate and frames are doubled here. Both double
    // together, so a packet lasts as long as before: 1024 frames at 22050 and 2048 at 44100 are
    // each about 46 ms.
    AudioStreamBasicDescription extended = base;
    extended.sampleRate = base.sampleRate * 2;
    extended.framesPerPacket = base.framesPerPacket * 2;
    // The richest format comes first and the base last. A mono base with both flags gives stereo
    // HE v2, mono HE, then the base itself.
    if (profile.parametricStereo) {
        AudioStreamBasicDescription stereo = extended;
        stereo.formatID = kAudioFormatMPEG4AAC_HE_V2;
        stereo.channelsPerFrame = 2;
        list.push_back({stereo, kStereoLayoutTag});
    }
    const auto layoutOf = [](const AudioStreamBasicDescription& format) {
        // More than two channels get 0, no layout tag.
        return format.channelsPerFrame == 1 ? kMonoLayoutTag : format.channelsPerFrame == 2 ? kStereoLayoutTag : 0;
    };
    if (profile.sbr) {
        extended.formatID = kAudioFormatMPEG4AAC_HE;
        list.push_back({extended, layoutOf(extended)});
    }
    list.push_back({base, layoutOf(base)});
    return list;
}

}  // namespace velora::platform::media
