#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "testserver/ScriptedHttpPeer.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// A radio-style station on a listener of its own on 127.0.0.1 (the loopback's
// HTTP library writes only HTTP status lines). Every GET is answered with a
// header block, then the track's bytes in a loop with a metadata block every
// `metaint` bytes: the first block of each loop carries the title
// "StreamTitle='<titlePrefix> <loop>';" (loops count from 1), the others
// are empty (length 0); none follows the last loop. Requests are recorded. Each connection runs on a
// thread of its own; stop() (or destruction) ends them all.
class IcyStation {
public:
    enum class Mode {
        IcyStatusLine,  // "ICY 200 OK"
        HttpHeader,     // "HTTP/1.0 200 OK" with the "icy-metaint" header
        Nanocaster,     // as HttpHeader, with "Server: Nanocaster", and no metadata blocks
    };
    struct Options {
        std::string track;
        Mode mode = Mode::IcyStatusLine;
        std::string name = "Velora Tone Radio";
        std::string contentType = "audio/mpeg";
        // 0: no "icy-metaint" header and no metadata blocks.
        std::size_t metaint = 8192;
        std::string titlePrefix = "Loop";
        // The length of each title block in units of 16 bytes; 0 for just
        // enough to hold the title.
        std::size_t titleUnits = 0;
        // The station closes after this many loops; 0 plays for ever.
        int loops = 0;
        // Audio bytes per second; 0 sends as fast as the listener reads.
        double byteRate = 0;
        // Extra header lines as sent ("Name: value"), hostile ones included.
        std::vector<std::string> extraHeaderLines;
        // Sends the header block in two parts, split before this byte, with a
        // pause between them; 0 sends it whole.
        std::size_t splitHeaderAt = 0;
        // The listener's port; 0 takes any free one.
        int port = 0;
    };

    explicit IcyStation(Options options);

    int port() const { return peer_.port(); }
    // "http://127.0.0.1:PORT/".
    std::string url() const { return peer_.baseUrl() + "/"; }
    RequestRecorder& recorder() { return peer_.recorder(); }
    void stop() { peer_.stop(); }

    // The header block a station with these options answers with.
    static std::string headerBlock(const Options& options);
    // The metadata text announced for loop `loop` (from 1).
    static std::string streamTitle(const std::string& prefix, int loop);

private:
    const Options options_;
    ScriptedHttpPeer peer_;

    ScriptedReply answer() const;
};

}  // namespace velora::testserver
