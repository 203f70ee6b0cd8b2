// libFuzzer target: AudioFileStream on arbitrary bytes with the ADTS AAC hint
// (the readers of M4A, WAV, AIFF and CAF are reached by their magic numbers),
// fed in pieces whose sizes come from the input, with a discontinuity and a seek.
#include <cstddef>
#include <cstdint>

#include "fuzz/AudioFileStreamFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::parseAudioStream(data, size, velora::platform::media::kAudioFileAAC_ADTSType);
    return 0;
}
