/*
 * Makes media files by running ffmpeg and sox as child processes, or by writing given bytes. Each
 * maker builds an argument list that ends up writing into folder_, hands it to run() and returns
 * the path once the tool has exited with 0. The two ffmpeg tones differ only in their source
 * expression and share ffmpegEncode(); the clips build their own filter graphs.
 */
#include "support/system/AudioFixtures.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace velora::testsupport {

namespace {

// Fixed notation with six decimals, as 1.500000 for 1.5, so no exponent gets into a filter
// expression.
std::string number(double value) { return std::to_string(value); }

}  // namespace

void AudioFixtures::run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    // The pointers borrow the strings of `arguments`, which outlive the call. No shell is
    // involved, so blanks, brackets and semicolons in an argument need no quoting.
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns an error number instead of setting errno. The name is looked up on PATH, and the
    // child gets this process's environment.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("cannot run " + arguments.front());
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; the wait is then repeated.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // The exit code means something only after a normal exit, so WIFEXITED is asked first; a tool
    // killed by a signal counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments.front() + " failed");
}

std::string AudioFixtures::ffmpegTone(const std::string& name, double seconds,
                                      const std::vector<std::string>& outputArguments, int sampleRate,
                                      int channels) const {
    return ffmpegEncode(name,
                        "sine=frequency=440:sample_rate=" + std::to_string(sampleRate) + ":duration=" + number(seconds),
                        channels, outputArguments);
}

// The pitch follows floor(t): at t = 2.5 it is 330 + 55 * 2 = 440 Hz. Both frequencies at a step
// are whole numbers, so at each full second the old and the new sine have completed whole turns
// and the pitch changes without a jump in the wave. Fractional constants would break that.
std::string AudioFixtures::ffmpegSteppedTone(const std::string& name, double seconds,
                                             const std::vector<std::string>& outputArguments) const {
    // Half scale, so that no encoder clips it.
    return ffmpegEncode(name,
                        "aevalsrc=0.5*sin(2*PI*t*(" + number(kSteppedToneBase) + "+" + number(kSteppedToneStep) +
                            "*floor(t))):s=44100:d=" + number(seconds),
                        2, outputArguments);
}

std::string AudioFixtures::ffmpegEncode(const std::string& name, const std::string& source, int channels,
                                        const std::vector<std::string>& outputArguments) const {
    const std::string path = (folder_ / name).string();
    std::vector<std::string> arguments{"ffmpeg", "-nostdin", "-y",    "-loglevel", "error",
                                       "-f",     "lavfi",    "-i",    source,      "-ac",
                                       std::to_string(channels)};
    // ffmpeg applies options to the file named after them, so the caller's come after the input
    // and before the output path.
    arguments.insert(arguments.end(), outputArguments.begin(), outputArguments.end());
    arguments.push_back(path);
    run(arguments);
    return path;
}

std::string AudioFixtures::soxTone(const std::string& name, double seconds, int sampleRate,
                                   const std::vector<std::string>& outputArguments) const {
    const std::string path = (folder_ / name).string();
    // With -n there is no input file; the synth effect makes the sound. Options before the path
    // describe the output, and the effect has to follow the path.
    std::vector<std::string> arguments{"sox", "-n", "-r", std::to_string(sampleRate), "-c", "1"};
    arguments.insert(arguments.end(), outputArguments.begin(), outputArguments.end());
    arguments.insert(arguments.end(), {path, "synth", number(seconds), "sine", "440"});
    run(arguments);
    return path;
}

// Works in two runs: the first encodes the picture, the second copies the stream and adds the
// rotation. A clockwise rotation of 90 is passed as (360 - 90) % 360 = 270 counter-clockwise, and
// 0 stays 0 through the remainder. The intermediate "plain-" file stays in the folder.
std::string AudioFixtures::videoClip(const std::string& name, double seconds, int width, int height,
                                     int rotation) const {
    const std::string path = (folder_ / name).string();
    const std::string plain = (folder_ / ("plain-" + name)).string();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // Half of each side, rounded down: a 320x240 clip gets a 160x120 box.
    const std::string box = "drawbox=x=0:y=0:w=" + std::to_string(width / 2) + ":h=" + std::to_string(height / 2) +
                            ":color=blue:t=fill";
    run({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i",
         "color=c=red:s=" + size + ":r=25:d=" + number(seconds), "-vf", box, "-c:v", "mpeg4", "-q:v", "2",
         "-pix_fmt", "yuv420p", plain});
    // ffmpeg 5.1 writes the display matrix only when copying, and reads its
    // "rotate" value counter-clockwise.
    run({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-i", plain, "-c", "copy", "-metadata:s:v:0",
         "rotate=" + std::to_string((360 - rotation) % 360), path});
    return path;
}

std::string AudioFixtures::colourClip(const std::string& name, int width, int height) const {
    const std::string path = (folder_ / name).string();
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string graph;
    std::string labels;
    for (int i = 0; i < 4; ++i) {
        // Room for six hex digits and the terminator. The zero padding matters: 0x0000ff must
        // become "0000ff", not "ff".
        char colour[8];
        std::snprintf(colour, sizeof colour, "%06x", kColourClipSegments[i]);
        const std::string label = "[s" + std::to_string(i) + "]";
        // Each round adds one source with its own label, such as [s0], and collects the label for
        // the concat filter.
        graph += "color=c=0x" + std::string(colour) + ":s=" + size + ":r=24:d=0.5" + label + ";";
        labels += label;
    }
    // The labels out0 and out1 become the video and the audio stream of the lavfi input. Four
    // segments of 0.5 s make 2 s, which the tone's duration has to match if the segments change.
    graph += labels + "concat=n=4:v=1:a=0[out0];sine=frequency=440:sample_rate=44100:duration=2[out1]";
    run({"ffmpeg", "-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i", graph, "-c:v", "mpeg4", "-q:v", "2",
         "-g", "5", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", path});
    return path;
}

std::string AudioFixtures::file(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string path = (folder_ / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open as well, since writing to a stream that did not open leaves it failed.
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

std::vector<std::uint8_t> AudioFixtures::contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // Stream buffer iterators skip no white space, so each byte arrives unchanged.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace velora::testsupport
