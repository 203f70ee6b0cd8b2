/*
 * Wraps a libavcodec decoder so that each packet given comes out as converted floats. make picks
 * the codec and sets up its context before opening it. decode copies a packet into a pooled
 * buffer, sends it and at once fetches every frame that is ready, passing each through converter_.
 * Linear PCM takes the same path, but is first cut to whole frames, with the remainder kept in
 * partialFrame_.
 */
#include "platform/media/PacketDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/media/AudioSpecificConfig.h"

namespace velora::platform::media {

namespace {

constexpr std::uint32_t kMaximumDecodedChannels = 32;
constexpr std::size_t kSmallestPacketBuffer = 4096;

// Only 8-bit integers may be unsigned, and they have no byte order. Other unsigned or odd widths
// give AV_CODEC_ID_NONE, which makes the format refused.
AVCodecID pcmCodec(const AudioStreamBasicDescription& format) {
    const bool bigEndian = format.formatFlags & kLinearPCMFormatFlagIsBigEndian;
    if (format.formatFlags & kLinearPCMFormatFlagIsFloat) {
        if (format.bitsPerChannel == 32) return bigEndian ? AV_CODEC_ID_PCM_F32BE : AV_CODEC_ID_PCM_F32LE;
        if (format.bitsPerChannel == 64) return bigEndian ? AV_CODEC_ID_PCM_F64BE : AV_CODEC_ID_PCM_F64LE;
        return AV_CODEC_ID_NONE;
    }
    const bool isSigned = format.formatFlags & kLinearPCMFormatFlagIsSignedInteger;
    switch (format.bitsPerChannel) {
    case 8:
        return isSigned ? AV_CODEC_ID_PCM_S8 : AV_CODEC_ID_PCM_U8;
    case 16:
        return isSigned ? (bigEndian ? AV_CODEC_ID_PCM_S16BE : AV_CODEC_ID_PCM_S16LE) : AV_CODEC_ID_NONE;
    case 24:
        return isSigned ? (bigEndian ? AV_CODEC_ID_PCM_S24BE : AV_CODEC_ID_PCM_S24LE) : AV_CODEC_ID_NONE;
    case 32:
        return isSigned ? (bigEndian ? AV_CODEC_ID_PCM_S32BE : AV_CODEC_ID_PCM_S32LE) : AV_CODEC_ID_NONE;
    default:
        return AV_CODEC_ID_NONE;
    }
}

AVCodecID codecFor(const AudioStreamBasicDescription& format) {
    switch (format.formatID) {
    case kAudioFormatLinearPCM:
        return pcmCodec(format);
    case kAudioFormatMPEGLayer3:
        return AV_CODEC_ID_MP3;
    case kAudioFormatMPEG4AAC:
    case kAudioFormatMPEG4AAC_HE:
    case kAudioFormatMPEG4AAC_HE_V2:
        return AV_CODEC_ID_AAC;
    default:
        return AV_CODEC_ID_NONE;
    }
}

// The context frees this memory itself, so it has to come from the av_malloc family. Decoders may
// read past the end, hence the zeroed padding.
bool setExtradata(AVCodecContext& context, std::span<const std::uint8_t> bytes) {
    context.extradata = static_cast<std::uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context.extradata) return false;
    std::memcpy(context.extradata, bytes.data(), bytes.size());
    context.extradata_size = static_cast<int>(bytes.size());
    return true;
}

}  // namespace

std::unique_ptr<PacketDecoder> PacketDecoder::make(const AudioStreamBasicDescription& format,
                                                   std::span<const std::uint8_t> cookie) {
    prepareFfmpeg();
    const AVCodecID id = codecFor(format);
    const AVCodec* codec = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
    // The sample rate test is written as a negated range so that NaN is refused too.
    if (!codec || format.channelsPerFrame == 0 || format.channelsPerFrame > kMaximumDecodedChannels ||
        !(format.sampleRate > 0 && format.sampleRate <= 1e6)) {
        return nullptr;
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context) return nullptr;
    // Raw PCM carries no header, so the decoder has to be told the rate, channels and frame size.
    if (format.formatID == kAudioFormatLinearPCM) {
        context->sample_rate = static_cast<int>(format.sampleRate);
        av_channel_layout_default(&context->ch_layout, static_cast<int>(format.channelsPerFrame));
        context->block_align = static_cast<int>(format.bytesPerFrame);
    } else if (id == AV_CODEC_ID_AAC) {
        std::vector<std::uint8_t> config(cookie.begin(), cookie.end());
        if (config.empty()) {
            // Plain AAC at the core rate: the replication, if any, shows in the packets.
            const double coreRate = format.formatID == kAudioFormatMPEG4AAC ? format.sampleRate : format.sampleRate / 2;
            config = AudioSpecificConfig::make(kMPEG4Object_AAC_LC,
                                               AudioSpecificConfig::indexForSampleRate(static_cast<std::uint32_t>(coreRate)),
                                               format.channelsPerFrame);
        }
        if (!setExtradata(*context, config)) return nullptr;
    }
    // Comes last because decoders read the extradata and the PCM fields while opening.
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return std::unique_ptr<PacketDecoder>(new PacketDecoder(std::move(context), format));
}

PacketDecoder::PacketDecoder(CodecContextPtr context, const AudioStreamBasicDescription& format)
    : context_(std::move(context)),
      converter_(format.sampleRate, format.channelsPerFrame),
      packet_(av_packet_alloc()),
      frame_(av_frame_alloc()),
      pcmFrameBytes_(format.formatID == kAudioFormatLinearPCM ? format.bytesPerFrame : 0) {}

bool PacketDecoder::receiveFrames(std::vector<float>& out) {
    bool converted = true;
    // Ends on any non-zero result, be it a need for more input, the end of the stream or an error.
    // Convert stands first in the && so that later frames are still converted after one has
    // failed.
    while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
        converted = converter_.convert(*frame_, out) && converted;
        av_frame_unref(frame_.get());
    }
    return converted;
}

// Returns a buffer reference that the caller must release, or null. The pool is replaced only when
// a packet outgrows it, and the minimum size lets small packets of varying length share one pool.
AVBufferRef* PacketDecoder::packetBuffer(std::size_t size) {
    const std::size_t padded = size + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!packetPool_ || packetPoolSize_ < padded) {
        // Buffers still held by the decoder outlive the pool they came from.
        packetPoolSize_ = std::max(padded, kSmallestPacketBuffer);
        packetPool_.reset(av_buffer_pool_init(packetPoolSize_, nullptr));
        if (!packetPool_) return nullptr;
    }
    return av_buffer_pool_get(packetPool_.get());
}

bool PacketDecoder::send(std::span<const std::uint8_t> bytes, std::vector<float>& out) {
    AVBufferRef* buffer = packetBuffer(bytes.size());
    if (!packet_ || !frame_ || !buffer) {
        av_buffer_unref(&buffer);
        return false;
    }
    std::memcpy(buffer->data, bytes.data(), bytes.size());
    // A pooled buffer still holds bytes of an earlier packet, so the padding is cleared each time.
    std::memset(buffer->data + bytes.size(), 0, AV_INPUT_BUFFER_PADDING_SIZE);
    packet_->buf = buffer;
    packet_->data = buffer->data;
    packet_->size = static_cast<int>(bytes.size());
    const int sent = avcodec_send_packet(context_.get(), packet_.get());
    // Drops this object's reference; the buffer returns to the pool once the decoder has let go of
    // its own.
    av_packet_unref(packet_.get());
    // Fetching everything after each send keeps the decoder ready to accept the next packet. It
    // happens even when the send failed, so finished frames are not held back.
    const bool converted = receiveFrames(out);
    return sent == 0 && converted;
}

bool PacketDecoder::decode(std::span<const std::uint8_t> packet, std::vector<float>& out) {
    if (pcmFrameBytes_ == 0) return !packet.empty() && send(packet, out);
    // Whole frames only; the rest waits for the next piece.
    std::vector<std::uint8_t> joined;
    if (!partialFrame_.empty()) {
        joined = std::move(partialFrame_);
        joined.insert(joined.end(), packet.begin(), packet.end());
        packet = joined;
    }
    // With 4-byte frames, a piece of 10 bytes sends 8 and keeps 2; a following piece of 6 is
    // joined to those 2 and sends 8.
    const std::size_t whole = packet.size() / pcmFrameBytes_ * pcmFrameBytes_;
    partialFrame_.assign(packet.begin() + static_cast<std::ptrdiff_t>(whole), packet.end());
    // A piece too short to complete a frame is a success, not an error.
    return whole == 0 || send(packet.first(whole), out);
}

void PacketDecoder::drain(std::vector<float>& out) {
    // A null packet tells the decoder that the stream has ended, so it hands out delayed frames.
    // The converter is drained after it to keep the order of the sound, and the reset is needed
    // before the decoder takes packets again. A leftover partial PCM frame is dropped.
    avcodec_send_packet(context_.get(), nullptr);
    receiveFrames(out);
    converter_.drain(out);
    reset();
}

void PacketDecoder::reset() {
    avcodec_flush_buffers(context_.get());
    converter_.reset();
    partialFrame_.clear();
}

}  // namespace velora::platform::media
