#include "platform/media/MoviePlayback.h"

#include <algorithm>

namespace velora::platform::media {

MoviePlayback::MoviePlayback(std::string location, Finished finished)
    : location_(std::move(location)), finished_(std::move(finished)) {}

bool MoviePlayback::play() {
    std::lock_guard lock(mutex_);
    if (state_ == State::Playing) return false;
    if (ended_) {  // again from the start
        ended_ = false;
        played_ = {};
        source_.reset();
        decoders_.clear();
    }
    since_ = Clock::current().now();
    state_ = State::Playing;
    return true;
}

void MoviePlayback::pause() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Playing) return;
    played_ += Clock::current().now() - since_;
    state_ = State::Paused;
    if (timer_) timer_->invalidate();
}

void MoviePlayback::stop() {
    std::lock_guard lock(mutex_);
    if (ended_) return;
    endLocked(Ending::UserExited);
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

bool MoviePlayback::openLocked() {
    source_ = MediaSource::openPath(location_);
    if (!source_) return false;
    duration_ = source_->duration();
    AVFormatContext* format = source_->format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* parameters = format->streams[i]->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO && parameters->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        CodecContextPtr context(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (context && avcodec_parameters_to_context(context.get(), parameters) >= 0 &&
            avcodec_open2(context.get(), codec, nullptr) >= 0) {
            decoders_.emplace(static_cast<int>(i), std::move(context));
        }
    }
    pending_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    return !decoders_.empty() && pending_ && frame_;
}

double MoviePlayback::decodeUntilLocked(double until) {
    AVFormatContext* format = source_->format();
    while (true) {
        if (!pending_->data && av_read_frame(format, pending_.get()) < 0) return -1;
        const AVStream* stream = format->streams[pending_->stream_index];
        const std::int64_t stamp = pending_->dts != AV_NOPTS_VALUE ? pending_->dts : pending_->pts;
        const double at = stamp == AV_NOPTS_VALUE ? 0 : (stamp - std::max<std::int64_t>(0, stream->start_time)) * av_q2d(stream->time_base);
        if (at > until) return at;
        const auto decoder = decoders_.find(pending_->stream_index);
        if (decoder != decoders_.end() && avcodec_send_packet(decoder->second.get(), pending_.get()) >= 0) {
            while (avcodec_receive_frame(decoder->second.get(), frame_.get()) == 0) av_frame_unref(frame_.get());
        }
        av_packet_unref(pending_.get());
    }
}

void MoviePlayback::pump(RunLoop& loop, const std::shared_ptr<MoviePlayback>& self) {
    std::lock_guard lock(mutex_);
    if (state_ != State::Playing || ended_) return;
    if (!source_ && !openLocked()) {
        endLocked(Ending::PlaybackError);
        return;
    }
    const double now = playedSecondsLocked();
    const double next = decodeUntilLocked(now);
    if (next < 0 && now >= duration_) {
        endLocked(Ending::PlaybackEnded);
        return;
    }
    const double wake = next < 0 ? duration_ : next;
    if (timer_) timer_->invalidate();
    std::weak_ptr<MoviePlayback> weak = self;
    // Measured again: the clock went on while the packets were decoded.
    timer_ = loop.performAfter(seconds(std::max(0.0, wake - playedSecondsLocked())), [weak, &loop] {
        if (auto playback = weak.lock()) playback->pump(loop, playback);
    });
}

void MoviePlayback::endLocked(Ending ending) {
    if (state_ == State::Playing) played_ += Clock::current().now() - since_;
    state_ = State::Stopped;
    ended_ = true;
    if (timer_) timer_->invalidate();
    finished_(ending);
}

}  // namespace velora::platform::media
