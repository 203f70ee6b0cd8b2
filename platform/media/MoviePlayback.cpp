/*
 * Plays a movie by comparing the times of its packets with a clock. play(), pause(), stop() and
 * seek() change state under mutex_, while pump() opens the source, decodes the packets that are
 * due, hands over the last picture and sets a timer to call itself again. Position is played_
 * plus, while playing, the time since since_, so whoever changes one must keep the other in step.
 * Methods ending in Locked expect mutex_ to be held already. finished_ and pictureReady_ are also
 * called with it held, so neither may call back into this object directly.
 */
#include "platform/media/MoviePlayback.h"

#include <algorithm>

#include "platform/media/AudioOutput.h"
#include "platform/media/FramePicture.h"

namespace velora::platform::media {

namespace {

constexpr int kMaximumMovieAudioChannels = 2;

}  // namespace

MoviePlayback::MoviePlayback(std::string location, Finished finished, PictureReady pictureReady)
    : location_(std::move(location)), finished_(std::move(finished)), pictureReady_(std::move(pictureReady)) {}

MoviePlayback::~MoviePlayback() = default;

bool MoviePlayback::play() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Playing) return false;
    // The old source and decoders are dropped here, so the next pump() opens the file anew at
    // position zero.
    if (ended_) {  // again from the start
        ended_ = false;
        played_ = {};
        closeLocked();
    }
    since_ = Clock::current().now();
    state_ = State::Playing;
    return true;
}

void MoviePlayback::pause() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Playing) return;
    // Banks the running stretch before the state changes: 4 s played earlier plus 3 s since since_
    // leaves 7 s, which stays fixed while paused.
    played_ += Clock::current().now() - since_;
    state_ = State::Paused;
    if (timer_) timer_->invalidate();
    if (sink_) sink_->pause();
}

void MoviePlayback::stop() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    endLocked(Ending::UserExited);
}

bool MoviePlayback::seek(double position) {
    std::lock_guard lock(mutex_);
    if (ended_) return false;
    // With a duration of 10, a position of 12 becomes 10 and -3 becomes 0; before the file is open
    // only the lower bound applies.
    played_ = seconds(std::max(0.0, duration_ > 0 ? std::min(position, duration_) : position));
    // Without this restart, the time run since the old since_ would be added to the position
    // sought.
    since_ = Clock::current().now();
    seekPending_ = true;
    return true;
}

MoviePlayback::State MoviePlayback::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

double MoviePlayback::playedSecondsLocked() const {
    const Duration total = state_ == State::Playing ? played_ + (Clock::current().now() - since_) : played_;
    return toSeconds(total);
}

double MoviePlayback::currentTime() const {
    std::lock_guard lock(mutex_);
    const double played = playedSecondsLocked();
    return duration_ > 0 ? std::min(played, duration_) : played;
}

double MoviePlayback::duration() const {
    std::lock_guard lock(mutex_);
    return duration_;
}

CGSize MoviePlayback::naturalSize() const {
    std::lock_guard lock(mutex_);
    return naturalSize_;
}

bool MoviePlayback::openLocked() {
    source_ = MediaSource::openPath(location_);
    if (!source_) return false;
    duration_ = source_->duration();
    AVFormatContext* format = source_->format();
    // A negative result means the file has no such stream; the loop below skips it.
    videoStream_ = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audioStream_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (videoStream_ >= 0) {
        const AVCodecParameters* video = format->streams[videoStream_]->codecpar;
        // A size the file claims beyond the limits is not worth decoding.
        if (!FramePicture::isWithinLimits(video->width, video->height)) return false;
        naturalSize_ = {static_cast<CGFloat>(video->width), static_cast<CGFloat>(video->height)};
    }
    for (const int stream : {videoStream_, audioStream_}) {
        if (stream < 0) continue;
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        CodecContextPtr context(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (context && avcodec_parameters_to_context(context.get(), parameters) >= 0 &&
            avcodec_open2(context.get(), codec, nullptr) >= 0) {
            decoders_.emplace(stream, std::move(context));
        }
    }
    // If no output can be had, the audio decoder goes and the video can still play alone;
    // takeFrameLocked() relies on converter_ and sink_ existing whenever audio is decoded.
    if (decoders_.count(audioStream_) && !openAudioLocked()) decoders_.erase(audioStream_);
    pending_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    // One working decoder is enough, so a file with an unsupported video codec may still give
    // sound.
    return !decoders_.empty() && pending_ && frame_;
}

bool MoviePlayback::openAudioLocked() {
    const AVCodecContext& audio = *decoders_.at(audioStream_);
    if (audio.sample_rate <= 0 || audio.ch_layout.nb_channels <= 0) return false;
    // More than two channels are brought down to two: a track with six gets a converter and a sink
    // for two.
    channels_ = static_cast<std::uint32_t>(std::min(audio.ch_layout.nb_channels, kMaximumMovieAudioChannels));
    converter_ = std::make_unique<SampleConverter>(audio.sample_rate, channels_);
    sink_ = AudioOutput::makeSink(AudioOutput::fromSetting(), audio.sample_rate, channels_);
    return sink_ != nullptr;
}

void MoviePlayback::closeLocked() {
    pending_.reset();
    decoders_.clear();
    source_.reset();
    sink_.reset();
    converter_.reset();
    dueVideoFrame_.reset();
    videoStream_ = audioStream_ = -1;
}

void MoviePlayback::seekSourceLocked(double position) {
    // Stream -1 makes the target count in AV_TIME_BASE units, so 2.5 s is passed as 2500000. The
    // backward flag asks for a point at or before it, from which decoding can run forward to the
    // position.
    av_seek_frame(source_->format(), -1, static_cast<std::int64_t>(position * AV_TIME_BASE), AVSEEK_FLAG_BACKWARD);
    // Frames still held by the decoders, the waiting packet and buffered sound belong to the old
    // position and would otherwise come out after the jump.
    for (auto& [stream, decoder] : decoders_) avcodec_flush_buffers(decoder.get());
    av_packet_unref(pending_.get());
    if (converter_) converter_->reset();
    if (sink_) sink_->reset();
}

double MoviePlayback::decodeUntilLocked(double until) {
    AVFormatContext* format = source_->format();
    while (true) {
        // A packet with data is one left over from an earlier call that was not yet due; it is
        // used before another is read.
        if (!pending_->data && av_read_frame(format, pending_.get()) < 0) return kEndOfFile;
        const AVStream* stream = format->streams[pending_->stream_index];
        const std::int64_t stamp = pending_->dts != AV_NOPTS_VALUE ? pending_->dts : pending_->pts;
        // Stamps count from the stream's start: with a time base of 1/1000, a start of 500 and a
        // stamp of 1500 the packet is due at 1.0 s. An unset start time is a negative number,
        // hence the maximum with 0. A packet without a stamp counts as due at once.
        const double at = stamp == AV_NOPTS_VALUE ? 0 : (stamp - std::max<std::int64_t>(0, stream->start_time)) * av_q2d(stream->time_base);
        // Returns without unreferencing, so the packet stays in pending_ for the next call.
        if (at > until) return at;
        const auto decoder = decoders_.find(pending_->stream_index);
        if (decoder != decoders_.end() && avcodec_send_packet(decoder->second.get(), pending_.get()) >= 0) {
            while (avcodec_receive_frame(decoder->second.get(), frame_.get()) == 0) {
                const bool taken = takeFrameLocked(decoder->first);
                av_frame_unref(frame_.get());
                if (!taken) return kUnplayable;
            }
        }
        av_packet_unref(pending_.get());
    }
}

bool MoviePlayback::takeFrameLocked(int stream) {
    if (stream == videoStream_) {
        // Checked again per frame, because the decoded size can differ from the one the container
        // declared.
        if (!FramePicture::isWithinLimits(frame_->width, frame_->height)) return false;
        // The clone holds its own reference to the picture data, which outlives the unref of
        // frame_ in the caller. It replaces an earlier due frame, so late pictures are dropped
        // before the costly conversion.
        dueVideoFrame_.reset(av_frame_clone(frame_.get()));
        return true;
    }
    if (converter_->convert(*frame_, samples_)) {
        AudioOutput::applyVolume(samples_);
        // The count passed is per channel: 2048 values in two channels make 1024.
        sink_->write(samples_.data(), samples_.size() / channels_);
    }
    samples_.clear();
    return true;
}

void MoviePlayback::handOverPictureLocked() {
    if (!dueVideoFrame_) return;
    auto picture = FramePicture::toBitmap(*dueVideoFrame_);
    dueVideoFrame_.reset();
    if (picture && pictureReady_) pictureReady_(std::move(picture));
}

void MoviePlayback::pump(RunLoop& loop, const std::shared_ptr<MoviePlayback>& self) {
    std::lock_guard lock(mutex_);
    // A pending seek lets one round through while paused, so the picture at the new position can
    // be shown.
    if (ended_ || (state_ != State::Playing && !seekPending_)) return;
    if (!source_ && !openLocked()) {
        endLocked(Ending::PlaybackError);
        return;
    }
    const double now = playedSecondsLocked();
    if (seekPending_) seekSourceLocked(now);
    seekPending_ = false;
    if (sink_ && state_ == State::Playing) sink_->resume();
    const double next = decodeUntilLocked(now);
    handOverPictureLocked();
    if (next == kUnplayable) {
        endLocked(Ending::PlaybackError);
        return;
    }
    if (state_ != State::Playing) return;
    // Running out of packets is not yet the end: the last picture stays until the clock reaches
    // the duration. With a duration of 0 playback ends at once.
    if (next == kEndOfFile && now >= duration_) {
        endLocked(Ending::PlaybackEnded);
        return;
    }
    const double wake = next == kEndOfFile ? duration_ : next;
    // Both play() and seek() can lead here while a timer is set; cancelling it keeps a single
    // chain of pumps.
    if (timer_) timer_->invalidate();
    // The timer must not keep the playback alive, so it holds a weak reference; the loop is held
    // by reference and has to outlive the timer.
    std::weak_ptr<MoviePlayback> weak = self;
    // Measured again: the clock went on while the packets were decoded.
    timer_ = loop.performAfter(seconds(std::max(0.0, wake - playedSecondsLocked())), [weak, &loop] {
        if (auto playback = weak.lock()) playback->pump(loop, playback);
    });
}

void MoviePlayback::endLocked(Ending ending) {
    // Must come before the state change, since playedSecondsLocked() counts the running stretch
    // just while Playing.
    if (state_ == State::Playing) played_ += Clock::current().now() - since_;
    state_ = State::Stopped;
    ended_ = true;
    if (timer_) timer_->invalidate();
    if (sink_) sink_->pause();
    finished_(ending);
}

}  // namespace velora::platform::media
