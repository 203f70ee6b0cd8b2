/*
 * Decodes one audio stream of a media source into interleaved floats on demand. The factory vets
 * container, codec and parameters and opens the codec before an object exists. After that, read
 * alternates between emptying the decoder through the converter and feeding it the next packet.
 * The end of the input is remembered in a flag, so that the decoder is told of it once, and seek
 * clears that flag along with the decoder's and converter's state.
 */
#include "platform/media/AudioFileDecoder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/media/AudioFileStreamConstants.h"

namespace velora::platform::media {

namespace {

// A stream with more channels is reported, and set up in the converter, as having 8.
constexpr int kMaximumPlayedChannels = 8;

// The containers the platform's player reads (libavformat's names).
bool isPlayedContainer(std::string_view name) {
    // Names are compared whole, and libavformat gives the MP4 family one combined name, so that
    // list has to stay a single string.
    for (const std::string_view played : {"mp3", "aac", "mov,mp4,m4a,3gp,3g2,mj2", "wav", "aiff", "amr", "caf"}) {
        if (name == played) return true;
    }
    return false;
}

bool isPlayedCodec(AVCodecID id) {
    switch (id) {
    case AV_CODEC_ID_MP3:
    case AV_CODEC_ID_AAC:
    case AV_CODEC_ID_ALAC:
    case AV_CODEC_ID_AMR_NB:
    case AV_CODEC_ID_AMR_WB:
        return true;
    default:
        // PCM has many variants, so they are matched by name prefix. The descriptor test first
        // rules out ids that libavcodec does not know.
        return avcodec_descriptor_get(id) && std::string_view(avcodec_get_name(id)).starts_with("pcm_");
    }
}

ErrorRef typeError(std::string description) {
    return Error::make(kOSStatusDomain, kAudioFileStreamError_UnsupportedFileType, std::move(description));
}

}  // namespace

// Takes a null source too and reports it as an unreadable file. Trouble with the container carries
// the file type code, trouble with the codec the data format code.
std::unique_ptr<AudioFileDecoder> AudioFileDecoder::open(std::unique_ptr<MediaSource> source, ErrorRef* error) {
    const auto fail = [error](ErrorRef reason) {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    if (!source) return fail(typeError("The file is not a media file that can be read."));
    AVFormatContext* format = source->format();
    if (!isPlayedContainer(format->iformat->name)) return fail(typeError("The audio file type is not supported."));
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) return fail(typeError("The file holds no audio."));
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    // A positive channel count matters to read, which multiplies by it: with 0 channels it would
    // return at once with no samples.
    if (!isPlayedCodec(parameters->codec_id) || !codec || parameters->sample_rate <= 0 ||
        parameters->ch_layout.nb_channels <= 0) {
        return fail(Error::make(kOSStatusDomain, kAudioFileStreamError_UnsupportedDataFormat,
                                "The audio data format is not supported."));
    }
    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0 ||
        avcodec_open2(context.get(), codec, nullptr) < 0) {
        return fail(Error::make(kOSStatusDomain, kAudioFileStreamError_UnsupportedDataFormat,
                                "The audio decoder cannot be opened."));
    }
    return std::unique_ptr<AudioFileDecoder>(new AudioFileDecoder(std::move(source), stream, std::move(context)));
}

// The codec must already be open. Members are initialized in the order of their declaration, so
// codec_ has to stay ahead of the rate and channels taken from it, and those ahead of converter_.
AudioFileDecoder::AudioFileDecoder(std::unique_ptr<MediaSource> source, int stream, CodecContextPtr codec)
    : source_(std::move(source)),
      stream_(stream),
      codec_(std::move(codec)),
      sampleRate_(codec_->sample_rate),
      channels_(static_cast<std::uint32_t>(std::min(codec_->ch_layout.nb_channels, kMaximumPlayedChannels))),
      duration_(source_->duration()),
      converter_(sampleRate_, channels_),
      packet_(av_packet_alloc()),
      frame_(av_frame_alloc()) {
    const AVStream* audio = source_->format()->streams[stream_];
    // The stream's own length, when known, replaces that of the whole container: 441,000 units of
    // 1/44100 make 10 seconds.
    if (audio->duration > 0) duration_ = audio->duration * av_q2d(audio->time_base);
}

// Converts all frames the decoder has ready. Ok means that it wants another packet, not that
// samples were added.
AudioFileDecoder::Status AudioFileDecoder::receive(std::vector<float>& out) {
    while (true) {
        const int received = avcodec_receive_frame(codec_.get(), frame_.get());
        if (received == AVERROR(EAGAIN)) return Status::Ok;
        if (received == AVERROR_EOF) return Status::End;
        if (received < 0) return Status::Failed;
        const bool converted = converter_.convert(*frame_, out);
        av_frame_unref(frame_.get());
        if (!converted) return Status::Failed;
    }
}

AudioFileDecoder::Status AudioFileDecoder::read(std::vector<float>& out, std::size_t frames) {
    // Counted in floats on top of what `out` already holds: 1024 stereo frames add 2048. Decoded
    // frames are appended whole, so the result can run over.
    const std::size_t wanted = out.size() + frames * channels_;
    while (out.size() < wanted) {
        const Status received = receive(out);
        if (received == Status::End) {
            // The converter may still hold samples after the decoder's last frame, so it is
            // emptied before End is reported.
            converter_.drain(out);
            return Status::End;
        }
        if (received == Status::Failed) return Status::Failed;
        if (out.size() >= wanted) break;
        // The decoder asks for input although none is left; stopping here keeps the loop from
        // reading past the end again.
        if (inputEnded_) return Status::End;
        const int read = av_read_frame(source_->format(), packet_.get());
        if (read < 0) {
            inputEnded_ = true;
            // The null packet starts draining: the next rounds collect delayed frames until
            // receive reports End. A read error is handled as the end of the input too.
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        // Packets of other streams, such as cover art, are dropped and count as sent.
        const bool ours = packet_->stream_index == stream_;
        const int sent = ours ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
        av_packet_unref(packet_.get());
        if (sent < 0 && sent != AVERROR(EAGAIN)) return Status::Failed;
    }
    return Status::Ok;
}

bool AudioFileDecoder::seek(double seconds) {
    const AVStream* audio = source_->format()->streams[stream_];
    // Negative times go to the start. The seek may land before the target, so the next samples can
    // begin earlier than `seconds`.
    const auto target = static_cast<std::int64_t>(std::max(0.0, seconds) / av_q2d(audio->time_base));
    if (av_seek_frame(source_->format(), stream_, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Without the flush, frames from the old position would come out first. It also ends draining,
    // so a file read to its End can be played again. A failed seek returns before this and leaves
    // the decoder as it was.
    avcodec_flush_buffers(codec_.get());
    converter_.reset();
    inputEnded_ = false;
    return true;
}

}  // namespace velora::platform::media
