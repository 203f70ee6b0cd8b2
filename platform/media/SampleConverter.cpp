#include "platform/media/SampleConverter.h"

#include <cmath>

namespace velora::platform::media {

SampleConverter::SampleConverter(double outputRate, std::uint32_t outputChannels)
    : outputRate_(static_cast<int>(std::lround(outputRate))), outputChannels_(outputChannels) {}

SampleConverter::~SampleConverter() { av_channel_layout_uninit(&inputLayout_); }

bool SampleConverter::configureFor(const AVFrame& frame) {
    if (resampler_ && frame.sample_rate == inputRate_ && frame.format == inputFormat_ &&
        av_channel_layout_compare(&frame.ch_layout, &inputLayout_) == 0) {
        return true;
    }
    AVChannelLayout outputLayout{};
    av_channel_layout_default(&outputLayout, static_cast<int>(outputChannels_));
    SwrContext* context = nullptr;
    AVChannelLayout inputLayout{};
    if (av_channel_layout_copy(&inputLayout, &frame.ch_layout) < 0) return false;
    const int result = swr_alloc_set_opts2(&context, &outputLayout, AV_SAMPLE_FMT_FLT, outputRate_, &inputLayout,
                                           static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&outputLayout);
    av_channel_layout_uninit(&inputLayout);
    resampler_.reset(context);
    if (result < 0 || swr_init(resampler_.get()) < 0) {
        resampler_.reset();
        return false;
    }
    inputRate_ = frame.sample_rate;
    inputFormat_ = frame.format;
    av_channel_layout_uninit(&inputLayout_);
    return av_channel_layout_copy(&inputLayout_, &frame.ch_layout) == 0;
}

bool SampleConverter::run(const std::uint8_t** input, int inputSamples, std::vector<float>& out) {
    const int room = swr_get_out_samples(resampler_.get(), inputSamples);
    if (room < 0) return false;
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(room) * outputChannels_);
    auto* target = reinterpret_cast<std::uint8_t*>(out.data() + start);
    const int produced = swr_convert(resampler_.get(), &target, room, input, inputSamples);
    out.resize(start + static_cast<std::size_t>(std::max(produced, 0)) * outputChannels_);
    return produced >= 0;
}

bool SampleConverter::convert(const AVFrame& frame, std::vector<float>& out) {
    if (frame.nb_samples <= 0) return true;
    if (!configureFor(frame)) return false;
    return run(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples, out);
}

void SampleConverter::drain(std::vector<float>& out) {
    if (resampler_) run(nullptr, 0, out);
}

void SampleConverter::reset() {
    resampler_.reset();
    inputRate_ = 0;
    inputFormat_ = -1;
    av_channel_layout_uninit(&inputLayout_);
}

}  // namespace velora::platform::media
