/*
 * Runs an HTTP exchange without blocking, as a state machine driven by a RunLoop. open() takes a
 * kept connection or starts a new one; socket wake-ups then go through onSocketReady to advance(),
 * which moves from connecting, through a CONNECT tunnel if one is needed, to sending and
 * receiving. Reply bytes pass through the parser into body_, where the client reads them once
 * deliverEvents has told it. Settings belong before open(), and the stream must be scheduled on a
 * loop to make progress. Failures arrive as events, and redirects restart the machine inside the
 * same stream.
 */
#include "platform/net/HTTPReadStream.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/foundation/Text.h"
#include "platform/net/HTTPHeaderNames.h"
#include "platform/net/KeptAliveConnections.h"
#include "platform/net/StreamError.h"
#include "platform/net/TLSContext.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

namespace {

constexpr std::size_t kWireReadSize = 256 * 1024;
constexpr std::size_t kBodyPieceSize = 64 * 1024;
// Lent pieces are written from where they lie, so they may be larger than copied ones, which need
// a buffer of their size.
constexpr std::size_t kLentPieceSize = 1024 * 1024;
constexpr int kRoundsPerWakeUp = 8;

// Fresh and uninitialised for each read: a buffer kept by the stream would
// hold a quarter of a megabyte, zeroed, for every open connection.
std::unique_ptr<char[]> wireScratch() { return std::make_unique_for_overwrite<char[]>(kWireReadSize); }

ErrorRef connectionLost() { return StreamError::cfNetwork(StreamError::kConnectionLost, "The network connection was lost."); }

}  // namespace

// parser_ is built from request_, so request_ has to be declared before it in the class. The
// method matters to parsing because a reply to HEAD has no body.
HTTPReadStream::HTTPReadStream(HTTPMessageRef request, InputStreamRef body)
    : request_(std::move(request)), bodyStream_(std::move(body)), parser_(request_->method()) {}

std::shared_ptr<HTTPReadStream> HTTPReadStream::createForHTTPRequest(HTTPMessageRef request) {
    if (!request) return nullptr;
    return std::shared_ptr<HTTPReadStream>(new HTTPReadStream(std::move(request), nullptr));
}

std::shared_ptr<HTTPReadStream> HTTPReadStream::createForStreamedHTTPRequest(HTTPMessageRef request,
                                                                             InputStreamRef body) {
    if (!request || !body) return nullptr;
    return std::shared_ptr<HTTPReadStream>(new HTTPReadStream(std::move(request), std::move(body)));
}

HTTPReadStream::~HTTPReadStream() {
    setInProgress(false);
    // The watch is on the connection's descriptor, so it goes before the connection is released.
    if (loop_ && watchID_) loop_->unwatch(watchID_);
    if (connection_) KeptAliveConnections::release(streamID_, connection_);
}

void HTTPReadStream::setClient(int events, Client client) {
    events_ = client ? events : 0;
    client_ = std::move(client);
}

// The loop is kept by address and must outlive the scheduling. The events wanted were remembered
// in watchedEvents_ while there was no loop, so updateWatch can set up the watch straight away.
void HTTPReadStream::scheduleInRunLoop(RunLoop& loop, std::string mode) {
    unscheduleFromRunLoop();
    loop_ = &loop;
    mode_ = std::move(mode);
    updateWatch();
    // A failure, an end or bytes from before the scheduling would bring no new socket event, so a
    // delivery is posted for them.
    if (state_ == State::Failed || state_ == State::AtEnd || hasBytesAvailable()) postDelivery();
}

// Leaves watchedEvents_ alone, so that scheduling again resumes the same wait.
void HTTPReadStream::unscheduleFromRunLoop() {
    if (loop_ && watchID_) loop_->unwatch(watchID_);
    watchID_ = 0;
    loop_ = nullptr;
}

bool HTTPReadStream::setShouldAutoredirect(bool follows) {
    if (state_ != State::NotOpen) return false;
    followsRedirects_ = follows;
    return true;
}

bool HTTPReadStream::setAcceptsHeadlessReplies(bool accepts) {
    if (state_ != State::NotOpen) return false;
    // Remembered besides telling the parser, because followRedirect replaces the parser and has to
    // tell the new one.
    acceptsHeadlessReplies_ = accepts;
    if (accepts) parser_.acceptHeadlessReplies();
    return true;
}

// An empty host means no proxy. open() picks the address from these values and later steps ask
// tunnels() again, so they must not change during an exchange.
void HTTPReadStream::setHTTPProxy(std::string host, int port) {
    proxyHost_ = std::move(host);
    proxyPort_ = port;
}

void HTTPReadStream::setClientCertificates(SecIdentityRef identity, std::vector<SecCertificateRef> certificates) {
    tls_.clientIdentity = std::move(identity);
    tls_.clientCertificates = std::move(certificates);
}

// A plain connection has no TLS settings; a checking one also depends on the
// authority trusted at the time.
TLSClientSettings HTTPReadStream::connectionTLS() const {
    if (!HTTPMessage::isSecure(request_->url())) return {};
    TLSClientSettings settings = tls_;
    if (settings.validatesCertificateChain) settings.trustedAuthorityFile = TLSContext::extraTrustedAuthorityFile();
    return settings;
}

// An http URL is sent to the proxy in full, while an https URL goes through a tunnel; with a proxy
// set, exactly one of goesThroughProxy and tunnels holds.
bool HTTPReadStream::goesThroughProxy() const { return !proxyHost_.empty() && !HTTPMessage::isSecure(request_->url()); }

bool HTTPReadStream::tunnels() const { return !proxyHost_.empty() && HTTPMessage::isSecure(request_->url()); }

// The authority names the port even when the URL does not, as in "example.org:443". The proxy
// credentials have to go here, since the request head sent inside the tunnel leaves them out.
std::string HTTPReadStream::connectHead() const {
    const Url& url = request_->url();
    std::string authority = url.host() + ":" + std::to_string(HTTPMessage::connectPort(url));
    std::string head = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
    if (auto credentials = request_->headerFieldValue(HTTPHeaderNames::kProxyAuthorization)) {
        head += std::string(HTTPHeaderNames::kProxyAuthorization) + ": " + *credentials + "\r\n";
    }
    return head + "\r\n";
}

std::string HTTPReadStream::serializedHead() const { return request_->serializedHead(goesThroughProxy()); }

bool HTTPReadStream::open() {
    if (state_ != State::NotOpen) return false;
    const Url& url = request_->url();
    const bool proxied = goesThroughProxy() || tunnels();
    // Kept connections are looked up by the address connected to, here the proxy's, which does not
    // tell which server a tunnel leads to.
    if (tunnels()) attemptPersistentConnection_ = false;
    setInProgress(true);
    const std::string host = proxied ? proxyHost_ : url.host();
    const int port = proxied ? proxyPort_ : HTTPMessage::connectPort(url);
    const TLSClientSettings tls = connectionTLS();
    if (attemptPersistentConnection_ && streamID_) {
        connection_ = KeptAliveConnections::take(streamID_, url.scheme(), host, port, tls);
        reusedConnection_ = connection_ != nullptr;
    }
    if (!connection_) {
        // For a tunnel the connection starts without TLS, because CONNECT is spoken to the proxy
        // in the clear; startTLSThroughTunnel follows once the proxy agrees.
        connection_ = std::make_shared<SocketConnection>(url.scheme(), host, port,
                                                         HTTPMessage::isSecure(url) && !tunnels(), tls);
        state_ = State::Connecting;
        if (connection_->connect() == SocketConnection::Progress::Failed) {
            fail(connection_->error());
            // Still true: false means just that the stream was not in its initial state. A failed
            // connect is reported through the error event.
            return true;
        }
        waitFor(POLLOUT);
        return true;
    }
    // A kept connection is already set up, so the exchange skips Connecting.
    state_ = State::Sending;
    setOutgoing(serializedHead());
    waitFor(POLLOUT);
    return true;
}

void HTTPReadStream::close() {
    if (state_ == State::Closed) return;
    // Set before anything else, so that a fail() from here on is ignored. No path leads back to
    // NotOpen, so a closed stream cannot be opened again.
    state_ = State::Closed;
    setInProgress(false);
    unscheduleFromRunLoop();
    client_ = nullptr;
    events_ = 0;
    if (bodyStream_) bodyStream_->close();
    if (connection_) KeptAliveConnections::release(streamID_, connection_);
    connection_.reset();
}

// Answers -1 after a failure and 0 when nothing is buffered, which alone does not mean the end;
// kEndEncountered tells that. With 100 bytes buffered, two reads of 60 give 60 and 40, and the
// emptied buffer starts over at offset 0.
long HTTPReadStream::read(std::uint8_t* buffer, std::size_t size) {
    if (state_ == State::Failed) return -1;
    std::size_t count = std::min(size, body_.size() - bodyOffset_);
    std::memcpy(buffer, body_.data() + bodyOffset_, count);
    bodyOffset_ += count;
    if (bodyOffset_ == body_.size()) {
        body_.clear();
        bodyOffset_ = 0;
    }
    return static_cast<long>(count);
}

void HTTPReadStream::onSocketReady() {
    // The client may drop its last reference to the stream during an event, so this one keeps it
    // alive until the loop is left.
    auto self = shared_from_this();
    // Keep reading while the client keeps up, saving a poll per piece; a few
    // rounds at most, so other work on the loop is not starved.
    for (int round = 0; round < kRoundsPerWakeUp; ++round) {
        std::uint64_t before = wireBytesRead_;
        advance();
        deliverEvents();
        // Another round pays just when the client took everything and this round brought bytes;
        // otherwise the next poll or posted delivery carries on.
        if (state_ != State::Receiving || hasBytesAvailable() || wireBytesRead_ == before) break;
    }
}

// Each step answers true when the state reached can go on at once, and false when it has to wait,
// has failed or has handed bytes to the client.
void HTTPReadStream::advance() {
    for (bool more = true; more;) {
        switch (state_) {
        case State::Connecting: more = advanceConnecting(); break;
        case State::TunnelSending: more = advanceTunnelSending(); break;
        case State::TunnelReceiving: more = advanceTunnelReceiving(); break;
        case State::Sending: more = advanceSending(); break;
        case State::Receiving: more = advanceReceiving(); break;
        default: return;
        }
    }
}

bool HTTPReadStream::advanceConnecting() {
    switch (connection_->advanceConnect()) {
    case SocketConnection::Progress::Done:
        // This state is passed twice with a tunnel: first for the connection to the proxy, then
        // for TLS inside the tunnel, when tunnelOpen_ sends it on to Sending.
        state_ = tunnels() && !tunnelOpen_ ? State::TunnelSending : State::Sending;
        setOutgoing(state_ == State::TunnelSending ? connectHead() : serializedHead());
        return true;
    case SocketConnection::Progress::WantRead: waitFor(POLLIN); return false;
    case SocketConnection::Progress::WantWrite: waitFor(POLLOUT); return false;
    case SocketConnection::Progress::Failed: fail(connection_->error()); return false;
    }
    return false;
}

bool HTTPReadStream::advanceTunnelSending() {
    while (!pending_.empty()) {
        auto result = connection_->write(pending_.data(), pending_.size());
        if (result.state == SocketConnection::Progress::Failed) {
            fail(connection_->error());
            return false;
        }
        if (result.count < 0) {
            waitFor(POLLOUT);
            return false;
        }
        pending_.remove_prefix(static_cast<std::size_t>(result.count));
    }
    state_ = State::TunnelReceiving;
    return true;
}

// The proxy's answer to CONNECT: 200 opens the tunnel; anything else is
// the reply to the request.
bool HTTPReadStream::advanceTunnelReceiving() {
    auto wireBuffer = wireScratch();
    auto result = connection_->read(wireBuffer.get(), kWireReadSize);
    if (result.state == SocketConnection::Progress::Failed || result.count == 0) {
        fail(result.count == 0 ? connectionLost() : connection_->error());
        return false;
    }
    if (result.count < 0) {
        waitFor(POLLIN);
        return false;
    }
    std::string_view wire(wireBuffer.get(), static_cast<std::size_t>(result.count));
    auto proxyReply = HTTPMessage::makeEmptyResponse();
    // Each round feeds a fresh message everything received so far. The raw bytes stay in
    // tunnelReply_ because a refusal has to be parsed again by parser_, body included.
    proxyReply->appendResponseBytes(tunnelReply_ + std::string(wire));
    if (!proxyReply->isHeaderComplete()) {
        tunnelReply_ += std::string(wire);
        return true;
    }
    if (proxyReply->isValid() && proxyReply->statusCode() == 200) {
        tunnelOpen_ = true;
        // Back to Connecting, where advanceConnect carries the TLS handshake on.
        state_ = State::Connecting;
        if (connection_->startTLSThroughTunnel(request_->url().host()) == SocketConnection::Progress::Failed) {
            fail(connection_->error());
            return false;
        }
        return true;
    }
    state_ = State::Receiving;
    responseStarted_ = true;
    // The proxy's bytes are replayed from the first one, as parser_ has seen nothing yet.
    std::string received = tunnelReply_ + std::string(wire);
    tunnelReply_.clear();
    consumeWire(received);
    return state_ == State::Receiving && !hasBytesAvailable();
}

// pending_ is a view into outgoing_, so outgoing_ must not be changed while part of it is still to
// be written.
void HTTPReadStream::setOutgoing(std::string bytes) {
    outgoing_ = std::move(bytes);
    pending_ = outgoing_;
}

// Called with pending_ empty. True means pending_ holds a new piece; false means no body, its end
// or a failure, which the caller tells apart by state_.
bool HTTPReadStream::fillOutgoingFromBody() {
    if (!bodyStream_ || bodyStreamDone_) return false;
    if (!bodyStreamOpened_) bodyStream_->open();
    bodyStreamOpened_ = true;
    if (!bodyStream_->lendsBytes()) return copyBodyPiece();
    // Bytes already in memory go to the socket as they are, in as few writes as it takes.
    std::span<const std::uint8_t> piece = bodyStream_->lend(kLentPieceSize);
    // pending_ now points into the body stream's own memory, and the next lend() comes after all
    // of it has been written.
    pending_ = std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size());
    bodyStreamDone_ = piece.empty();
    return !piece.empty();
}

bool HTTPReadStream::copyBodyPiece() {
    outgoing_.resize(kBodyPieceSize);
    long count = bodyStream_->read(reinterpret_cast<std::uint8_t*>(outgoing_.data()), outgoing_.size());
    pending_ = {};
    if (count < 0) {
        outgoing_.clear();
        fail(bodyStream_->streamError() ? bodyStream_->streamError()
                                        : StreamError::cfNetwork(StreamError::kBadServerResponse, "The body could not be read."));
        return false;
    }
    outgoing_.resize(static_cast<std::size_t>(count));
    // Taken after the resize, so that the view covers the bytes read and not the whole 64 KiB
    // buffer.
    pending_ = outgoing_;
    bodyStreamDone_ = count == 0;
    return count > 0;
}

bool HTTPReadStream::advanceSending() {
    while (true) {
        if (pending_.empty()) {
            // The first time pending_ runs empty the head is out. From then on written bytes count
            // as body: a head of 200 and a body of 1000 bytes leave bodyBytesWritten_ at 1000.
            headSent_ = true;
            if (!fillOutgoingFromBody()) break;
            // Reading the body may pause the stream (a bandwidth budget): sending resumes once it is scheduled again.
            if (!loop_) {
                waitFor(POLLOUT);
                return false;
            }
        }
        auto result = connection_->write(pending_.data(), pending_.size());
        if (result.state == SocketConnection::Progress::Failed) {
            fail(connection_->error());
            return false;
        }
        if (result.count < 0) {
            // TLS may need to read before it can write, so the direction to poll for comes from
            // the result and not from the operation.
            waitFor(result.state == SocketConnection::Progress::WantRead ? POLLIN : POLLOUT);
            return false;
        }
        pending_.remove_prefix(static_cast<std::size_t>(result.count));
        if (headSent_) bodyBytesWritten_ += static_cast<std::uint64_t>(result.count);
    }
    // Reading the body may have failed or closed the stream, and that state must not be
    // overwritten with Receiving.
    if (state_ != State::Sending) return false;
    state_ = State::Receiving;
    return true;
}

bool HTTPReadStream::advanceReceiving() {
    // While the client has bytes to read, polling stops. This holds the sender back and keeps a
    // readable socket from waking the loop over and over; deliverEvents resumes it.
    if (hasBytesAvailable()) {
        waitFor(0);
        return false;
    }
    auto wireBuffer = wireScratch();
    auto result = connection_->read(wireBuffer.get(), kWireReadSize);
    if (result.state == SocketConnection::Progress::Failed) {
        // A server may close a kept connection while it lies idle. With no reply byte read yet,
        // that is reported as a lost connection whatever error the socket gave.
        fail(reusedConnection_ && !responseStarted_ ? connectionLost() : connection_->error());
        return false;
    }
    if (result.count < 0) {
        waitFor(result.state == SocketConnection::Progress::WantWrite ? POLLOUT : POLLIN);
        return false;
    }
    if (result.count == 0) {
        peerClosed();
        return false;
    }
    responseStarted_ = true;
    wireBytesRead_ += static_cast<std::uint64_t>(result.count);
    consumeWire(std::string_view(wireBuffer.get(), static_cast<std::size_t>(result.count)));
    return state_ == State::Receiving && !hasBytesAvailable();
}

void HTTPReadStream::peerClosed() {
    // The parser decides whether the reply may end here: a body without a stated length ends with
    // the connection, while a cut one fails.
    parser_.connectionClosed();
    if (parser_.state() == HTTPResponseParser::State::Failed) {
        fail(connectionLost());
        return;
    }
    finishExchange();
}

void HTTPReadStream::consumeWire(std::string_view wire) {
    parser_.consume(wire, body_);
    // Checked once per reply, as soon as its head has been parsed and before the client hears of
    // any body bytes. After followRedirect the parser is a new one, hence the return.
    if (!redirectChecked_ && parser_.state() != HTTPResponseParser::State::Head &&
        parser_.state() != HTTPResponseParser::State::Failed) {
        redirectChecked_ = true;
        if (redirects()) {
            followRedirect();
            return;
        }
    }
    switch (parser_.state()) {
    case HTTPResponseParser::State::Failed:
        fail(StreamError::cfNetwork(StreamError::kBadServerResponse, parser_.problem()));
        break;
    case HTTPResponseParser::State::Done: finishExchange(); break;
    case HTTPResponseParser::State::Head:
    case HTTPResponseParser::State::Body: break;
    }
}

bool HTTPReadStream::redirects() const {
    const HTTPMessage& response = *parser_.response();
    const int status = response.statusCode();
    const bool redirection = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    // A streamed body has already been read and is not rewound here, so such a request hands the
    // redirect reply to the client as it is.
    return followsRedirects_ && !bodyStream_ && redirection && response.headerFieldValue(HTTPHeaderNames::kLocation);
}

// Starts the exchange again with the request for the reply's Location.
void HTTPReadStream::followRedirect() {
    const HTTPMessage& response = *parser_.response();
    const auto target = Url::parse(*response.headerFieldValue(HTTPHeaderNames::kLocation), request_->url());
    const std::string scheme = target ? Text::lowercase(target->scheme()) : "";
    if (!target || (scheme != "http" && scheme != "https") || target->host().empty()) {
        fail(StreamError::cfNetwork(StreamError::kBadServerResponse, "The server redirected to an unusable location."));
        return;
    }
    if (refusesInsecureRedirects_ && HTTPMessage::isSecure(request_->url()) && scheme != "https") {
        fail(StreamError::cfNetwork(StreamError::kBadServerResponse, "The server redirected to an insecure location."));
        return;
    }
    // The count runs over the whole chain: with a maximum of 5, the sixth redirect fails.
    if (++redirects_ > maximumRedirects_) {
        fail(StreamError::cfNetwork(StreamError::kTooManyRedirects, "The server redirected too many times."));
        return;
    }
    // response belongs to the current parser, so it is used up before parser_ is replaced below.
    request_ = request_->redirectedRequest(*target, response.statusCode());
    // The watch names the old descriptor and must go before the connection does. Clearing
    // watchedEvents_ too makes the next waitFor set up a watch on the new one.
    if (loop_ && watchID_) loop_->unwatch(watchID_);
    watchID_ = 0;
    watchedEvents_ = 0;
    connection_.reset();
    parser_ = HTTPResponseParser(request_->method());
    if (acceptsHeadlessReplies_) parser_.acceptHeadlessReplies();
    redirectChecked_ = false;
    body_.clear();
    setOutgoing({});
    headSent_ = false;
    tunnelOpen_ = false;
    tunnelReply_.clear();
    reusedConnection_ = false;
    // open() acts in this state alone. It chooses address, proxy and TLS settings anew from the
    // new request's URL.
    state_ = State::NotOpen;
    open();
}

bool HTTPReadStream::replyAllowsReuse() const {
    const HTTPMessage& response = *parser_.response();
    std::string connection = Text::lowercase(response.headerFieldValue(HTTPHeaderNames::kConnection).value_or(""));
    if (connection == "close") return false;
    // Without a Connection field, an HTTP/1.1 reply allows reuse and an HTTP/1.0 reply does not;
    // the older version has to say "keep-alive".
    return response.version() != HTTPMessage::kVersion1_0 || connection == "keep-alive";
}

void HTTPReadStream::finishExchange() {
    // The exchange is over on the wire, but body_ may still hold bytes; deliverEvents holds back
    // the end event until they are read.
    state_ = State::AtEnd;
    setInProgress(false);
    // The watch goes before the connection is parked, so that this stream no longer wakes up for a
    // socket another exchange may take.
    waitFor(0);
    if (attemptPersistentConnection_ && streamID_ && parser_.leavesConnectionUsable() && replyAllowsReuse()) {
        KeptAliveConnections::park(streamID_, connection_);
    }
}

void HTTPReadStream::fail(ErrorRef error) {
    // The first error stands, and a closed stream reports none.
    if (state_ == State::Failed || state_ == State::Closed) return;
    error_ = error ? std::move(error) : connectionLost();
    state_ = State::Failed;
    setInProgress(false);
    waitFor(0);
    connection_.reset();
    // Unread body bytes are dropped, since read() answers -1 from now on.
    body_.clear();
    bodyOffset_ = 0;
    postDelivery();
}

void HTTPReadStream::setInProgress(bool inProgress) {
    // Makes repeated calls harmless, so that failing and then closing lowers the count once.
    if (inProgress_ == inProgress) return;
    inProgress_ = inProgress;
    exchangesInProgress_ += inProgress ? 1 : -1;
}

void HTTPReadStream::waitFor(short pollEvents) {
    // Nothing to do when the same wait is already set up, or when there is no loop to set it up
    // on. With a loop but no watch it goes on, even for the same events.
    if (pollEvents == watchedEvents_ && (watchID_ || !loop_)) return;
    watchedEvents_ = pollEvents;
    updateWatch();
}

void HTTPReadStream::updateWatch() {
    if (loop_ && watchID_) loop_->unwatch(watchID_);
    watchID_ = 0;
    if (!loop_ || !connection_ || !watchedEvents_) return;
    // The loop holds just a weak reference, so a watch does not keep the stream alive.
    std::weak_ptr<HTTPReadStream> weak = weak_from_this();
    watchID_ = loop_->watch(
        connection_->fd(), watchedEvents_,
        [weak](short) {
            if (auto self = weak.lock()) self->onSocketReady();
        },
        {mode_});
}

void HTTPReadStream::postDelivery() {
    if (!loop_ || deliveryPosted_) return;
    // At most one delivery is pending. The flag falls before the delivery runs, so that the
    // client's handling can lead to another.
    deliveryPosted_ = true;
    std::weak_ptr<HTTPReadStream> weak = weak_from_this();
    loop_->post(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->deliveryPosted_ = false;
            if (self->loop_) self->deliverEvents();
        },
        {mode_});
}

void HTTPReadStream::deliverEvents() {
    auto self = shared_from_this();
    // A failure comes before any other event. finalEventReported_ keeps it to one report, though
    // both onSocketReady and a posted delivery may get here.
    if (state_ == State::Failed && !finalEventReported_) {
        finalEventReported_ = true;
        notify(kErrorOccurred);
        return;
    }
    if (hasBytesAvailable()) {
        notify(kHasBytesAvailable);
        // The client left bytes unread: it is told again in a later delivery, and neither the end
        // event nor new polling happens before it has drained them.
        if (hasBytesAvailable()) {
            postDelivery();
            return;
        }
    }
    if (state_ == State::AtEnd && !finalEventReported_) {
        finalEventReported_ = true;
        notify(kEndEncountered);
        return;
    }
    // Takes up the polling that advanceReceiving stopped while bytes were waiting. The state is
    // looked at after the event because the client may have closed the stream.
    if (state_ == State::Receiving) waitFor(POLLIN);
}

void HTTPReadStream::notify(int event) {
    if (!(events_ & event) || !client_) return;
    // The copy keeps the callback alive while it runs, as it may call close() or setClient(),
    // which replace client_.
    Client client = client_;
    client(event);
}

}  // namespace velora::platform::net
