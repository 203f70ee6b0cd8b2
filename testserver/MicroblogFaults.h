#pragma once

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>

#include "testserver/Namespace.h"

namespace velora::testserver {

// The faults a test arms for the next API request of a loopback microblog
// service (posts and reads, not its OAuth endpoints). Each is used once:
//
//   CutRequestBody   the request is taken as broken off halfway: nothing is
//                    stored and the connection closes after the reply head
//   CutReply         the service acts, then sends half of its reply's body
//                    and closes the connection
//   ServerErrorHtml  500 with an HTML page; the service does not act
//   Text             200 with the armed text (by default one that is not
//                    JSON) as text/plain; the service does not act
//   Gb18030          the service acts and answers in GB 18030
//
// Thread-safe.
class MicroblogFaults {
public:
    enum class Fault { CutRequestBody, CutReply, ServerErrorHtml, Text, Gb18030 };
    // What a fault that lets the service act does to its reply.
    enum class ReplyChange { None, CutHalf, Gb18030 };
    static constexpr const char* kDefaultText = "this is no JSON";
    static constexpr const char* kErrorPage =
        "<html><head><title>500 Internal Server Error</title></head><body><h1>Internal Server Error</h1></body></html>";

    void arm(Fault fault, std::string text = kDefaultText);

    // Takes the armed fault. One that stops the request writes its reply and
    // gives nullopt; otherwise the change the service's reply then takes.
    std::optional<ReplyChange> take(httplib::Response& response);
    static void reply(httplib::Response& response, ReplyChange change, const std::string& body,
                      const char* contentType);

private:
    struct Armed {
        Fault fault;
        std::string text;
    };

    std::mutex mutex_;
    std::optional<Armed> armed_;

    static void sendThenClose(httplib::Response& response, std::string sent, std::size_t announced,
                              const char* contentType);
};

}  // namespace velora::testserver
