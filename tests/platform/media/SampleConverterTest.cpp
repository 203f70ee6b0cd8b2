/*
 * Feeds hand-built audio frames to the converter and compares its interleaved float output sample
 * by sample. makeFrame fills a frame from sampleAt in the wanted format, and the tests take their
 * expected values from the same function. The converter keeps state between frames, so the second
 * test checks the order of output when the input rate changes midway.
 */
#include "platform/media/SampleConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velora::platform::media {
namespace {

// A ramp from 0 to 99/256 that starts again every 100 samples, negated outside channel 0 so that
// swapped stereo channels show. A step of 1/256 is 128 in 16 bits: index 3 gives 3/256, stored as
// exactly 384.
float sampleAt(int channel, int index) { return (channel == 0 ? 1.0f : -1.0f) * static_cast<float>(index % 100) / 256.0f; }

FramePtr makeFrame(AVSampleFormat format, int rate, int channels, int samples) {
    FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    av_channel_layout_default(&frame->ch_layout, channels);
    // Sizes the sample buffers from the format, sample count and channel layout, so those have to
    // be set before this call.
    EXPECT_EQ(av_frame_get_buffer(frame.get(), 0), 0);
    const bool planar = av_sample_fmt_is_planar(format);
    for (int channel = 0; channel < channels; ++channel) {
        for (int i = 0; i < samples; ++i) {
            const int plane = planar ? channel : 0;
            // Planar formats keep one plane per channel, indexed by sample. Packed ones keep
            // everything in plane 0, where sample 2 of channel 1 in stereo sits at 2 * 2 + 1 = 5.
            const int at = planar ? i : i * channels + channel;
            if (format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_S16) {
                reinterpret_cast<std::int16_t*>(frame->extended_data[plane])[at] =
                    static_cast<std::int16_t>(sampleAt(channel, i) * 32768);
            } else {
                reinterpret_cast<float*>(frame->extended_data[plane])[at] = sampleAt(channel, i);
            }
        }
    }
    return frame;
}

struct Layout {
    AVSampleFormat format;
    int channels;
};

// Float frames take the direct path, others the resampler: both give the
// same interleaved samples (the test values are exact in 16 bits too).
TEST(SampleConverterTest, EveryInputFormatComesOutInterleavedWithTheSameSamples) {
    for (const Layout layout : {Layout{AV_SAMPLE_FMT_FLTP, 2}, Layout{AV_SAMPLE_FMT_FLT, 2}, Layout{AV_SAMPLE_FMT_FLTP, 1},
                                Layout{AV_SAMPLE_FMT_FLTP, 6}, Layout{AV_SAMPLE_FMT_S16P, 2}, Layout{AV_SAMPLE_FMT_S16, 1}}) {
        SCOPED_TRACE(std::string(av_get_sample_fmt_name(layout.format)) + " x" + std::to_string(layout.channels));
        SampleConverter converter(44100, static_cast<std::uint32_t>(layout.channels));
        std::vector<float> out;
        constexpr int kSamples = 1152;
        ASSERT_TRUE(converter.convert(*makeFrame(layout.format, 44100, layout.channels, kSamples), out));
        ASSERT_EQ(out.size(), static_cast<std::size_t>(kSamples * layout.channels));
        for (int i = 0; i < kSamples; ++i) {
            for (int channel = 0; channel < layout.channels; ++channel) {
                ASSERT_FLOAT_EQ(out[static_cast<std::size_t>(i * layout.channels + channel)], sampleAt(channel, i))
                    << "sample " << i << " channel " << channel;
            }
        }
    }
}

// A stream that changes from a rate that needs resampling to the output's own
// keeps what the resampler still held, ahead of the new frames.
TEST(SampleConverterTest, WhatTheResamplerHeldComesBeforeFramesThatNeedNoResampling) {
    constexpr int kSamples = 1024;
    // Converts the low-rate frame alone and drains it, which gives the full count of values due
    // ahead of the second frame.
    SampleConverter reference(44100, 2);
    std::vector<float> resampled;
    ASSERT_TRUE(reference.convert(*makeFrame(AV_SAMPLE_FMT_FLTP, 22050, 2, kSamples), resampled));
    reference.drain(resampled);

    SampleConverter converter(44100, 2);
    std::vector<float> out;
    ASSERT_TRUE(converter.convert(*makeFrame(AV_SAMPLE_FMT_FLTP, 22050, 2, kSamples), out));
    ASSERT_TRUE(converter.convert(*makeFrame(AV_SAMPLE_FMT_FLTP, 44100, 2, kSamples), out));
    // The second frame adds 2 * 1024 = 2048 values. If the held samples were dropped, the total
    // would be short; if they came late, the samples checked below would be out of place.
    ASSERT_EQ(out.size(), resampled.size() + 2 * kSamples);
    for (int i = 0; i < kSamples; ++i) {
        ASSERT_FLOAT_EQ(out[resampled.size() + 2 * static_cast<std::size_t>(i)], sampleAt(0, i)) << i;
        ASSERT_FLOAT_EQ(out[resampled.size() + 2 * static_cast<std::size_t>(i) + 1], sampleAt(1, i)) << i;
    }
}

}  // namespace
}  // namespace velora::platform::media
