#pragma once

#include <cstdint>
#include <memory>

#include "platform/media/AudioFormat.h"

namespace velora::platform::media {

// Properties, parameters and results of output queues, in the platform's codes.
using AudioQueuePropertyID = std::uint32_t;
constexpr AudioQueuePropertyID kAudioQueueProperty_IsRunning = fourCharCode("aqrn");
constexpr AudioQueuePropertyID kAudioQueueProperty_MagicCookie = fourCharCode("aqmc");
constexpr AudioQueuePropertyID kAudioQueueProperty_EnableLevelMetering = fourCharCode("aqme");
constexpr AudioQueuePropertyID kAudioQueueProperty_CurrentLevelMeter = fourCharCode("aqmv");

using AudioQueueParameterID = std::uint32_t;
constexpr AudioQueueParameterID kAudioQueueParam_Volume = 1;

constexpr OSStatus kAudioQueueErr_InvalidBuffer = -66687;
constexpr OSStatus kAudioQueueErr_BufferEmpty = -66686;
constexpr OSStatus kAudioQueueErr_DisposalPending = -66685;
constexpr OSStatus kAudioQueueErr_InvalidProperty = -66684;
constexpr OSStatus kAudioQueueErr_InvalidPropertySize = -66683;
constexpr OSStatus kAudioQueueErr_InvalidParameter = -66682;
constexpr OSStatus kAudioQueueErr_BufferInQueue = -66679;
constexpr OSStatus kAudioQueueErr_InvalidRunState = -66678;
constexpr OSStatus kAudioQueueErr_InvalidPropertyValue = -66675;
constexpr OSStatus kAudioQueueErr_CodecNotFound = -66673;
constexpr OSStatus kAudioQueueErr_InvalidPacketDescription = -66667;
// The queue's time was asked while it does not run.
constexpr OSStatus kAudioQueueStatus_Stopped = static_cast<OSStatus>(fourCharCode("stop"));

// A block of memory a queue plays from; the queue owns it until disposed.
struct AudioQueueBuffer {
    explicit AudioQueueBuffer(std::uint32_t capacity)
        : audioDataBytesCapacity(capacity), storage_(new std::uint8_t[capacity]()), audioData(storage_.get()) {}

    const std::uint32_t audioDataBytesCapacity;

private:
    std::unique_ptr<std::uint8_t[]> storage_;

public:
    std::uint8_t* const audioData;
    std::uint32_t audioDataByteSize = 0;
};

struct AudioTimeStamp {
    static constexpr std::uint32_t kSampleTimeValid = 1;
    double sampleTime = 0;
    std::uint32_t flags = 0;
};

// One channel's levels, linear from 0 to 1.
struct AudioQueueLevelMeterState {
    float averagePower = 0;
    float peakPower = 0;
};

}  // namespace velora::platform::media
