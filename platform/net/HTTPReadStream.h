#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPResponseParser.h"
#include "platform/net/InputStream.h"
#include "platform/net/SocketConnection.h"
#include "platform/net/TLSClientSettings.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// A read stream that sends one HTTP request (with an optional body stream)
// and yields the reply body, de-chunked. A reply that breaks HTTP (status
// line, framing, chunks) ends in an error (kBadServerResponse, saying what was
// wrong), never in a clean end. It runs on the run loop it is
// scheduled in: socket work happens there, and the client hears of bytes
// available, errors and the end there, one event at a time. The client may
// read, unschedule or close the stream from inside its callback.
//
// A stream asked to attempt a persistent connection, and numbered with a
// stream id, leaves its connection parked under that id when the exchange
// ends cleanly and the reply allows it; a later stream with the same id and
// server takes it over on open. Closing a stream whose connection nobody took
// closes the socket. Not thread-safe except requestBytesWrittenCount().
class HTTPReadStream : public std::enable_shared_from_this<HTTPReadStream> {
public:
    static constexpr int kDefaultMaximumRedirects = 16;
    enum Event { kHasBytesAvailable = 2, kErrorOccurred = 8, kEndEncountered = 16 };
    using Client = std::function<void(int event)>;

    static std::shared_ptr<HTTPReadStream> createForHTTPRequest(HTTPMessageRef request);
    static std::shared_ptr<HTTPReadStream> createForStreamedHTTPRequest(HTTPMessageRef request, InputStreamRef body);
    ~HTTPReadStream();

    void setValidatesCertificateChain(bool validates) { tls_.validatesCertificateChain = validates; }
    // The identity (and the further certificates of its chain) a secure
    // connection presents when the server asks for a client certificate.
    void setClientCertificates(SecIdentityRef identity, std::vector<SecCertificateRef> certificates);
    void setAttemptPersistentConnection(bool attempt) { attemptPersistentConnection_ = attempt; }
    void setStreamID(int streamID) { streamID_ = streamID; }
    // Follows 301, 302, 303, 307 and 308 replies to their Location (at most
    // kDefaultMaximumRedirects in a row) before any body is delivered; off by default. A stream
    // with a body stream does not follow. Answers whether the property was
    // taken (set before open()).
    bool setShouldAutoredirect(bool follows);
    // Lowers the number of redirections followed in a row (set before open()).
    void setMaximumRedirects(int maximum) { maximumRedirects_ = maximum; }
    // Makes a redirection from a secure address to a plain one an error.
    void setRefusesInsecureRedirects(bool refuses) { refusesInsecureRedirects_ = refuses; }
    // Reads a reply without an HTTP status line ("ICY 200 OK" of a radio
    // server, or none at all) as status 200 whose every byte is body. Set
    // before open(); answers whether the property was taken.
    bool setAcceptsHeadlessReplies(bool accepts);
    // Sends the request through the HTTP proxy at host:port: a plain "http"
    // request names the whole URL, a secure one goes through a tunnel the
    // proxy opens (CONNECT), whose refusal (such as a 407) is read as the
    // reply. Tunnels are not kept alive. An empty host goes direct. Set
    // before open().
    void setHTTPProxy(std::string host, int port);
    int streamID() const { return streamID_; }

    // Events is a mask of Event values; an empty client unsubscribes.
    void setClient(int events, Client client);
    void scheduleInRunLoop(RunLoop& loop, std::string mode);
    void unscheduleFromRunLoop();

    // Starts connecting (or takes over a kept-alive connection); false when
    // the stream was opened before.
    bool open();
    void close();

    bool hasBytesAvailable() const { return bodyOffset_ < body_.size(); }
    // Up to `size` body bytes: the count, 0 when none are buffered, -1 after an error.
    long read(std::uint8_t* buffer, std::size_t size);

    // Body bytes written to the connection so far; any thread.
    std::uint64_t requestBytesWrittenCount() const { return bodyBytesWritten_; }
    // The reply head (complete or not) once any of it arrived, else null.
    HTTPMessageRef responseHeader() const { return responseStarted_ ? parser_.response() : nullptr; }
    const ErrorRef& error() const { return error_; }
    bool reusedConnection() const { return reusedConnection_; }

    // Exchanges of the whole process opened and not yet ended, failed or
    // closed: whether the program still waits on the network. Any thread.
    static int exchangesInProgress() { return exchangesInProgress_.load(); }

private:
    static inline std::atomic<int> exchangesInProgress_{0};
    enum class State { NotOpen, Connecting, TunnelSending, TunnelReceiving, Sending, Receiving, AtEnd, Failed, Closed };

    HTTPReadStream(HTTPMessageRef request, InputStreamRef body);

    HTTPMessageRef request_;
    InputStreamRef bodyStream_;
    HTTPResponseParser parser_;
    bool responseStarted_ = false;
    std::string body_;
    std::size_t bodyOffset_ = 0;
    // What is left to write: in outgoing_, or body bytes lent by the body stream.
    std::string outgoing_;
    std::string_view pending_;
    bool headSent_ = false;
    bool bodyStreamOpened_ = false;
    bool bodyStreamDone_ = false;
    std::uint64_t wireBytesRead_ = 0;
    std::atomic<std::uint64_t> bodyBytesWritten_{0};

    TLSClientSettings tls_;
    std::string proxyHost_;
    int proxyPort_ = 0;
    bool attemptPersistentConnection_ = false;
    int streamID_ = 0;
    bool reusedConnection_ = false;
    std::shared_ptr<SocketConnection> connection_;
    State state_ = State::NotOpen;
    bool inProgress_ = false;
    ErrorRef error_;
    bool finalEventReported_ = false;
    bool followsRedirects_ = false;
    int redirects_ = 0;
    int maximumRedirects_ = kDefaultMaximumRedirects;
    bool refusesInsecureRedirects_ = false;
    bool acceptsHeadlessReplies_ = false;
    bool redirectChecked_ = false;  // of the reply being read

    int events_ = 0;
    Client client_;
    RunLoop* loop_ = nullptr;
    std::string mode_;
    int watchID_ = 0;
    short watchedEvents_ = 0;
    bool deliveryPosted_ = false;

    TLSClientSettings connectionTLS() const;
    bool goesThroughProxy() const;
    bool tunnels() const;
    bool tunnelOpen_ = false;
    std::string tunnelReply_;
    std::string connectHead() const;
    bool advanceTunnelSending();
    bool advanceTunnelReceiving();
    std::string serializedHead() const;
    void onSocketReady();
    void advance();
    bool advanceConnecting();
    bool advanceSending();
    bool advanceReceiving();
    void setOutgoing(std::string bytes);
    bool fillOutgoingFromBody();
    bool copyBodyPiece();
    void peerClosed();
    void consumeWire(std::string_view wire);
    bool redirects() const;
    void followRedirect();
    void finishExchange();
    bool replyAllowsReuse() const;
    void fail(ErrorRef error);
    void setInProgress(bool inProgress);
    void waitFor(short pollEvents);
    void updateWatch();
    void deliverEvents();
    void postDelivery();
    void notify(int event);
};
using HTTPReadStreamRef = std::shared_ptr<HTTPReadStream>;

}  // namespace velora::platform::net
