#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testserver/Namespace.h"

namespace velora::testserver {

// What a ScriptedHttpPeer does on a connection in answer to one request: bytes
// to send, stalls and a close (over TLS: with a close_notify, or cut off
// without one), in order. A reply that does not close leaves the
// connection open for the next request. The factories give well-formed HTTP/1.1
// replies; send() and dropAfter() make broken ones.
class ScriptedReply {
public:
    enum class Action { Send, Stall, Close, CutOff, Stream };
    // Gives the next bytes of an endless or long body; false once it is done.
    // It runs on the connection's thread and may wait (to pace the body).
    using Producer = std::function<bool(std::string& next)>;
    struct Step {
        Action action;
        std::string bytes;
        Producer producer;
    };
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // A reply whose body length is given by Content-Length.
    static ScriptedReply withLength(int status, const std::string& body, const Headers& headers = {});
    // A reply with "Transfer-Encoding: chunked", one chunk per element.
    static ScriptedReply chunked(int status, const std::vector<std::string>& chunks, const Headers& headers = {});
    // The answer of a server that honours ranges to a request for `content`
    // with the given "Range" header (empty when there was none): 206 with a
    // Content-Range for "bytes=FIRST-" and "bytes=FIRST-LAST", 416 when the
    // range starts past the end, 200 with everything otherwise.
    static ScriptedReply forRange(const std::string& range, const std::string& content, const Headers& headers = {});
    // A reply without a length, whose body ends when the connection closes.
    static ScriptedReply closeDelimited(int status, const std::string& body, const Headers& headers = {});

    ScriptedReply& send(std::string bytes);
    // Sends what `producer` gives until it is done or the connection breaks.
    ScriptedReply& stream(Producer producer);
    // Waits, sending nothing, until the peer releases the stall or stops.
    ScriptedReply& stall();
    ScriptedReply& close();
    // Closes the connection without ending TLS first (as close() over plain HTTP).
    ScriptedReply& cutOff();
    // Sends only the first `count` bytes the script would send, then closes.
    ScriptedReply& dropAfter(std::size_t count);

    const std::vector<Step>& steps() const { return steps_; }

private:
    std::vector<Step> steps_;

    static std::string head(int status, const Headers& headers);
};

}  // namespace velora::testserver
