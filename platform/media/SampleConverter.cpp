/*
 * Converts audio frames to interleaved floats by one of two paths. convert() asks needsResampler()
 * which one a frame takes: float frames already at the output rate and layout are only rearranged
 * by interleave(), while the others go through a swresample context that configureFor() sets up
 * and run() feeds. The context holds samples between calls, so drain() has to come before reset(),
 * which discards them. Both paths append to the caller's vector and leave its earlier samples in
 * place.
 */
#include "platform/media/SampleConverter.h"

#include <cmath>
#include <cstring>

namespace velora::platform::media {

SampleConverter::SampleConverter(double outputRate, std::uint32_t outputChannels)
    : outputRate_(static_cast<int>(std::lround(outputRate))), outputChannels_(outputChannels) {
    av_channel_layout_default(&outputLayout_, static_cast<int>(outputChannels_));
}

SampleConverter::~SampleConverter() {
    av_channel_layout_uninit(&inputLayout_);
    av_channel_layout_uninit(&outputLayout_);
}

bool SampleConverter::needsResampler(const AVFrame& frame) const {
    // Packed and planar floats both qualify, since interleave() handles either. A layout
    // comparison that fails gives a negative value, which also chooses the resampler.
    const bool floats = frame.format == AV_SAMPLE_FMT_FLTP || frame.format == AV_SAMPLE_FMT_FLT;
    return !floats || frame.sample_rate != outputRate_ || av_channel_layout_compare(&frame.ch_layout, &outputLayout_) != 0;
}

void SampleConverter::interleave(const AVFrame& frame, std::vector<float>& out) const {
    const auto frames = static_cast<std::size_t>(frame.nb_samples);
    const std::size_t start = out.size();
    out.resize(start + frames * outputChannels_);
    // Taken after the resize, which may move the storage. With 10 floats in `out`, 1024 stereo
    // frames grow it to 2058 and are written from index 10.
    float* target = out.data() + start;
    // Packed floats are already in the wanted order, and a single channel looks the same packed or
    // planar, so one copy is enough.
    if (frame.format == AV_SAMPLE_FMT_FLT || outputChannels_ == 1) {
        std::memcpy(target, frame.extended_data[0], frames * outputChannels_ * sizeof(float));
        return;
    }
    if (outputChannels_ == 2) {  // the usual case, in a loop the compiler vectorises
        const auto* left = reinterpret_cast<const float*>(frame.extended_data[0]);
        const auto* right = reinterpret_cast<const float*>(frame.extended_data[1]);
        for (std::size_t i = 0; i < frames; ++i) {
            target[2 * i] = left[i];
            target[2 * i + 1] = right[i];
        }
        return;
    }
    for (std::uint32_t channel = 0; channel < outputChannels_; ++channel) {
        const auto* source = reinterpret_cast<const float*>(frame.extended_data[channel]);
        for (std::size_t i = 0; i < frames; ++i) target[i * outputChannels_ + channel] = source[i];
    }
}

bool SampleConverter::configureFor(const AVFrame& frame) {
    if (resampler_ && frame.sample_rate == inputRate_ && frame.format == inputFormat_ &&
        av_channel_layout_compare(&frame.ch_layout, &inputLayout_) == 0) {
        return true;
    }
    SwrContext* context = nullptr;
    AVChannelLayout inputLayout{};
    if (av_channel_layout_copy(&inputLayout, &frame.ch_layout) < 0) return false;
    const int result = swr_alloc_set_opts2(&context, &outputLayout_, AV_SAMPLE_FMT_FLT, outputRate_, &inputLayout,
                                           static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    resampler_.reset(context);
    if (result < 0 || swr_init(resampler_.get()) < 0) {
        // With no resampler the check at the top cannot succeed, so the next frame tries to
        // configure again.
        resampler_.reset();
        return false;
    }
    inputRate_ = frame.sample_rate;
    inputFormat_ = frame.format;
    av_channel_layout_uninit(&inputLayout_);
    return av_channel_layout_copy(&inputLayout_, &frame.ch_layout) == 0;
}

bool SampleConverter::run(const std::uint8_t** input, int inputSamples, std::vector<float>& out) {
    // An upper bound that includes samples held from earlier calls. If it is 1120 stereo frames
    // and 1100 are produced, the vector grows by 2240 floats and then loses 40.
    const int room = swr_get_out_samples(resampler_.get(), inputSamples);
    if (room < 0) return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(room) * outputChannels_);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
    const int produced = swr_convert(resampler_.get(), &target, room, input, inputSamples);
    // An error is negative; taken as 0, it puts the vector back to its old size.
    out.resize(start + static_cast<std::size_t>(std::max(produced, 0)) * outputChannels_);
    return produced >= 0;
}

bool SampleConverter::convert(const AVFrame& frame, std::vector<float>& out) {
    if (frame.nb_samples <= 0) return true;
    if (!needsResampler(frame)) {
        // What a resampler of an earlier format still holds comes first.
        drain(out);
        reset();
        interleave(frame, out);
        return true;
    }
    if (!configureFor(frame)) return false;
    return run(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples, out);
}

void SampleConverter::drain(std::vector<float>& out) {
    // Null input tells swresample to flush what it has buffered.
    if (resampler_) run(nullptr, 0, out);
}

void SampleConverter::reset() {
    resampler_.reset();
    inputRate_ = 0;
    inputFormat_ = -1;
    av_channel_layout_uninit(&inputLayout_);
}

}  // namespace velora::platform::media
