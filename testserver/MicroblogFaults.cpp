/*
 * Holds at most one armed fault and plays it out on one request. A handler calls take first:
 * nullopt means the reply is already written and the handler must stop, while a ReplyChange is to
 * be passed to reply once the service has acted.
 */
#include "testserver/MicroblogFaults.h"

#include <memory>

#include "testserver/TextCodec.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kErrorPageType = "text/html;charset=utf-8";
constexpr const char* kPlainTextType = "text/plain;charset=utf-8";
constexpr const char* kGb18030Charset = ";charset=GB18030";
constexpr int kServerError = 500;

}  // namespace

void MicroblogFaults::arm(Fault fault, std::string text) {
    std::lock_guard lock(mutex_);
    // Arming again replaces a fault not yet taken.
    armed_ = Armed{fault, std::move(text)};
}

std::optional<MicroblogFaults::ReplyChange> MicroblogFaults::take(httplib::Response& response) {
    std::optional<Armed> armed;
    {
        std::lock_guard lock(mutex_);
        // The swap empties the slot under the lock, so of two requests arriving together only one
        // gets the fault.
        armed.swap(armed_);
    }
    if (!armed) return ReplyChange::None;
    switch (armed->fault) {
    case Fault::CutRequestBody:
        // One byte is announced and none is there to send, so the provider fails on its first
        // call.
        sendThenClose(response, {}, 1, kPlainTextType);
        return std::nullopt;
    case Fault::ServerErrorHtml:
        response.status = kServerError;
        response.set_content(kErrorPage, kErrorPageType);
        return std::nullopt;
    case Fault::Text:
        response.set_content(armed->text, kPlainTextType);
        return std::nullopt;
    case Fault::CutReply:
        return ReplyChange::CutHalf;
    case Fault::Gb18030:
        return ReplyChange::Gb18030;
    }
    return ReplyChange::None;
}

void MicroblogFaults::reply(httplib::Response& response, ReplyChange change, const std::string& body,
                            const char* contentType) {
    switch (change) {
    case ReplyChange::CutHalf:
        // A body of 101 bytes is announced as 101 and breaks off after 50.
        sendThenClose(response, body.substr(0, body.size() / 2), body.size(), contentType);
        return;
    case ReplyChange::Gb18030:
        // The type is cut at its first ";" so that the new charset replaces the old:
        // "text/plain;charset=utf-8" becomes "text/plain;charset=GB18030".
        response.set_content(TextCodec::gb18030(body).value_or(body),
                             std::string(contentType).substr(0, std::string(contentType).find(';')) + kGb18030Charset);
        return;
    case ReplyChange::None:
        response.set_content(body, contentType);
        return;
    }
}

// The reply head announces `announced` bytes; after `sent` the provider
// fails, and the library closes the connection.
void MicroblogFaults::sendThenClose(httplib::Response& response, std::string sent, std::size_t announced,
                                    const char* contentType) {
    // The library calls the provider after this function has returned, so the lambda shares
    // ownership of the bytes.
    auto bytes = std::make_shared<std::string>(std::move(sent));
    response.set_content_provider(announced, contentType,
                                  [bytes](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      // The first call sends everything; the next one starts at
                                      // the end and fails, short of the announced length.
                                      if (offset >= bytes->size()) return false;
                                      sink.write(bytes->data() + offset, bytes->size() - offset);
                                      return true;
                                  });
}

}  // namespace velora::testserver
