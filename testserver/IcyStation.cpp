/*
 * Streams a looping track to whoever connects. The peer's handler calls answer(), which gives each
 * reply a fresh IcyStationBody, so a new listener starts at the beginning of the track with its
 * own loop count.
 */
#include "testserver/IcyStation.h"

#include <memory>

#include "testserver/IcyStationBody.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// options_ is declared before peer_ and so is ready when the port is read and the handler can
// first run.
IcyStation::IcyStation(Options options)
    : options_(std::move(options)), peer_([this](const RecordedRequest&) { return answer(); }, nullptr, options_.port) {}

std::string IcyStation::headerBlock(const Options& options) {
    std::string head = options.mode == Mode::IcyStatusLine ? "ICY 200 OK\r\n" : "HTTP/1.0 200 OK\r\n";
    if (options.mode == Mode::Nanocaster) head += "Server: Nanocaster\r\n";
    head += "icy-name: " + options.name + "\r\n";
    if (options.metaint > 0) head += "icy-metaint: " + std::to_string(options.metaint) + "\r\n";
    head += "content-type: " + options.contentType + "\r\n";
    for (const std::string& line : options.extraHeaderLines) head += line + "\r\n";
    return head + "\r\n";
}

std::string IcyStation::streamTitle(const std::string& prefix, int loop) {
    return "StreamTitle='" + prefix + " " + std::to_string(loop) + "';";
}

ScriptedReply IcyStation::answer() const {
    // The callback shares ownership of the body, keeping its position between chunks; the body
    // refers to options_.
    auto body = std::make_shared<IcyStationBody>(options_, headerBlock(options_));
    return ScriptedReply().stream([body](std::string& chunk) { return body->next(chunk); }).close();
}

}  // namespace velora::testserver
