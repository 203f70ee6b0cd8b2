#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// Audio and video files made at test time by Debian's ffmpeg and sox, in a
// folder the caller owns. Each maker answers the path of the file it wrote
// and throws std::runtime_error when the tool fails.
class AudioFixtures {
public:
    explicit AudioFixtures(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // A 440 Hz sine of `seconds`, encoded by ffmpeg with `outputArguments`
    // (codec, bit rate, container options) into `name`.
    std::string ffmpegTone(const std::string& name, double seconds, const std::vector<std::string>& outputArguments,
                           int sampleRate = 44100, int channels = 2) const;
    // The same through sox (for AMR-NB, which Debian's ffmpeg does not encode).
    std::string soxTone(const std::string& name, double seconds, int sampleRate,
                        const std::vector<std::string>& outputArguments) const;
    // A stereo tone whose pitch steps every second, so that the audio tells
    // which second plays: second k sounds at steppedToneFrequency(k).
    std::string ffmpegSteppedTone(const std::string& name, double seconds,
                                  const std::vector<std::string>& outputArguments) const;
    static double steppedToneFrequency(int second) { return kSteppedToneBase + kSteppedToneStep * second; }
    // A red clip of width x height with a blue box in its top-left quarter,
    // whose track says to turn it `rotation` degrees clockwise for display.
    std::string videoClip(const std::string& name, double seconds, int width, int height, int rotation) const;
    // A clip of four half-second segments in one colour each, in
    // kColourClipSegments' order, with a 440 Hz tone (AAC, 44.1 kHz stereo)
    // and a key frame every five frames.
    static constexpr std::uint32_t kColourClipSegments[4] = {0xff0000, 0x00ff00, 0x0000ff, 0xffffff};
    std::string colourClip(const std::string& name, int width, int height) const;
    // Bytes written as they are (damaged files, hand-made streams).
    std::string file(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

    static std::vector<std::uint8_t> contents(const std::string& path);
    // Runs a program found on PATH and waits for it; throws unless it exits 0.
    static void run(const std::vector<std::string>& arguments);

private:
    static constexpr double kSteppedToneBase = 330;
    static constexpr double kSteppedToneStep = 55;

    std::filesystem::path folder_;

    std::string ffmpegEncode(const std::string& name, const std::string& source, int channels,
                             const std::vector<std::string>& outputArguments) const;
};

}  // namespace velora::testsupport
