/*
 * Serves the cloud over HTTP: XML requests on two path prefixes, chunk uploads, and downloads of
 * files, thumbnails, shared objects and MMS bodies. An XML request passes armed faults, then the
 * busy switches, then the services that know its root. Files leave through sendBytes, which feeds
 * the reply in pieces so that a break, a drop point or a hold can act partway. Server workers and
 * the test share the busy and hold settings, each under its own mutex. The handlers capture this
 * object, so requests must not reach them after it is gone.
 */
#include "testserver/CloudService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/Format.h"
#include "testserver/MessageSeeds.h"
#include "testserver/ThumbnailSize.h"
#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kCloudReplyType = "text/xml";
constexpr const char* kBinaryType = "application/octet-stream";
// The most a download sends per provider call. Breaks, drop points and holds are checked before
// each piece, so this also sets how often they are looked at.
constexpr std::size_t kDownloadPiece = 16 * 1024;
// How long a held download sleeps before it checks again whether its client is still there.
constexpr auto kHoldPoll = std::chrono::milliseconds(20);

// "bytes=first-last" as two offsets.
std::optional<std::pair<std::int64_t, std::int64_t>> byteRange(const std::string& range) {
    constexpr std::string_view kPrefix = "bytes=";
    // rfind from position 0 tests for the prefix only. "bytes=0-1023" gives 0 and 1023, both
    // inclusive; text without the prefix, without a dash or with an offset that does not parse
    // gives nothing.
    if (range.rfind(kPrefix, 0) != 0) return std::nullopt;
    const auto dash = range.find('-', kPrefix.size());
    if (dash == std::string::npos) return std::nullopt;
    auto first = DecimalNumber::parse<std::int64_t>(std::string_view(range).substr(kPrefix.size(), dash - kPrefix.size()));
    auto last = DecimalNumber::parse<std::int64_t>(std::string_view(range).substr(dash + 1));
    if (!first || !last) return std::nullopt;
    return std::make_pair(*first, *last);
}

}  // namespace

CloudService::CloudService(TestServer& server)
    : server_(server),
      cloud_([this] { return server_.baseUrl(); }),
      messageAnswers_(messages_, CloudAddresses([this] { return server_.baseUrl(); })) {
    // Seeds are planted for the number the account has at construction; setting other credentials
    // later does not move them.
    MessageSeeds::plant(messages_, account_.mobileNumber());
    handlers_["getDiskInfo"] = [this](const XmlRequest& request, httplib::Response&) { return diskInfo(request); };
    // One handler serves both prefixes, since the root element decides the answer and not the
    // path.
    auto xml = [this](const httplib::Request& request, httplib::Response& response) { answerXml(request, response); };
    server_.routePrefix("POST", kDevAppPrefix, xml);
    server_.routePrefix("POST", kExtIntfPrefix, xml);
    server_.route("POST", kUploadPath,
                  [this](const httplib::Request& request, httplib::Response& response) { receiveChunk(request, response); });
    server_.routePrefix("GET", kDownloadPrefix,
                        [this](const httplib::Request& request, httplib::Response& response) { sendFile(request, response); });
    server_.routePrefix("GET", kRedirectPrefix, [](const httplib::Request& request, httplib::Response& response) {
        // The rest of the path is carried over, so the redirect leads to the download route for
        // the same file.
        response.set_redirect(std::string(kDownloadPrefix) + request.path.substr(std::string_view(kRedirectPrefix).size()));
    });
    server_.routePrefix("GET", CloudAddresses::kThumbnailPrefix,
                        [this](const httplib::Request& request, httplib::Response& response) {
                            sendThumbnail(request, response);
                        });
    server_.routePrefix("GET", CloudAddresses::kSharePrefix,
                        [this](const httplib::Request& request, httplib::Response& response) {
                            sendShared(request, response);
                        });
    server_.routePrefix("GET", CloudAddresses::kMmsBodyPrefix,
                        [this](const httplib::Request& request, httplib::Response& response) {
                            sendMmsBody(request, response);
                        });
}

CloudService::~CloudService() {
    {
        std::lock_guard lock(holdMutex_);
        // Set under the lock so that a download about to wait cannot miss it; waitWhileHeld then
        // returns false and the provider ends the reply.
        stopping_ = true;
    }
    holdChanged_.notify_all();
}

std::string CloudService::uploadUrl() const { return cloud_.addresses().upload(); }

std::string CloudService::downloadUrl(const std::string& fileID) const { return cloud_.addresses().download(fileID); }

void CloudService::answerXml(const httplib::Request& request, httplib::Response& response) {
    const auto parsed = XmlRequest::parse(request.body);
    // A body that does not parse gets an empty root name and still runs through the steps below,
    // so a busy count applies to it too.
    const std::string root = parsed ? parsed->rootName() : std::string();
    answerXml(request, parsed, root, response);
    // The hold comes last, when the reply is already made and the store already changed.
    replyHold_.apply(root, response);
}

void CloudService::answerXml(const httplib::Request& request, const std::optional<XmlRequest>& parsed,
                             const std::string& root, httplib::Response& response) {
    // An armed fault goes before the busy check, so a request it answers does not use up one of
    // the busy replies.
    if (answerFault(root, response)) return;
    if (isBusy(root)) {
        response.set_content(XmlReply::failure(kServerBusy, "busy"), kCloudReplyType);
        return;
    }
    if (cloud_.answers().knows(root)) {
        // The signature is checked before the service sees the request, so an unsigned one changes
        // nothing in the store.
        std::string reply = signedByAccount(request) ? cloud_.answer(request.body)
                                                     : XmlReply::failure(kNotSignedIn, "not signed in");
        // List requests hand their reply to the list switches, the not-signed-in failure included.
        if (ListReplySwitches::isListRequest(root)) return listReplies_.reply(response, std::move(reply));
        response.set_content(reply, kCloudReplyType);
        return;
    }
    if (parsed && messageAnswers_.knows(root)) {
        if (!signedByAccount(request)) {
            response.set_content(XmlReply::failure(kNotSignedIn, "not signed in"), kCloudReplyType);
            return;
        }
        // Message replies bring their own content type, unlike the fixed XML type of the others.
        auto reply = messageAnswers_.answer(*parsed, account_.mobileNumber());
        response.set_content(reply.body, reply.contentType);
        return;
    }
    auto handler = handlers_.find(root);
    if (!parsed || handler == handlers_.end()) {
        response.set_content(XmlReply::failure(kUnknownRequestCode, "unknown request"), kCloudReplyType);
        return;
    }
    std::string reply = handler->second(*parsed, response);
    // A handler may fill the response itself; the returned text is used only when the body is
    // still empty.
    if (response.body.empty()) response.set_content(reply, kCloudReplyType);
}

bool CloudService::answerFault(const std::string& rootName, httplib::Response& response) {
    // A root that maps to no transfer request type has no fault to take, so other requests leave
    // an armed one in place.
    const auto type = TransferFaults::requestType(rootName);
    const auto armed = type ? faults_.takeReplyFault(*type) : std::nullopt;
    if (!armed) return false;
    using Fault = TransferFaults::ReplyFault;
    switch (armed->fault) {
    // Claims success in the first tag and then breaks off inside another, so a client that looks
    // only at the result code is caught out.
    case Fault::Garbage: response.set_content("<result resultCode=\"0\"><uploadResult><upl", kCloudReplyType); break;
    case Fault::ErrorCode: response.set_content(XmlReply::failure(armed->code, "fault"), kCloudReplyType); break;
    case Fault::Http500: response.status = 500; break;
    case Fault::Busy: response.set_content(XmlReply::failure(kServerBusy, "busy"), kCloudReplyType); break;
    // Gives the same reply as a request with a wrong signature, while the account's token stays as
    // it is.
    case Fault::TokenTimeout:
        response.set_content(XmlReply::failure(kNotSignedIn, "not signed in"), kCloudReplyType);
        break;
    }
    return true;
}

void CloudService::setBusyRequest(std::optional<std::string> rootName) {
    // Passing no name turns the named busy request off; the count set by setBusyNext is separate
    // and stays.
    std::lock_guard lock(busyMutex_);
    busyRequest_ = std::move(rootName);
}

void CloudService::setBusyNext(int count) {
    std::lock_guard lock(busyMutex_);
    busyNext_ = count;
}

bool CloudService::isBusy(const std::string& rootName) {
    std::lock_guard lock(busyMutex_);
    // The count applies to whatever comes next, before the named request is looked at. After
    // setBusyNext(2) two requests are busy, and the third is judged by its root name alone.
    if (busyNext_ > 0) {
        --busyNext_;
        return true;
    }
    // With no name set the comparison is false even for the empty root of an unparsed body.
    return busyRequest_ == rootName;
}

std::string CloudService::diskInfo(const XmlRequest& request) {
    if (request.text("MSISDN") != account_.mobileNumber()) return XmlReply::failure(kNoSuchUser, "no such user");
    // Both figures come from one locked read, so they belong to the same setting.
    const auto [diskSize, freeDiskSize] = account_.diskSizes();
    return XmlReply::result(XmlReply::kSuccess,
                            XmlReply::record("diskInfo", {{"diskSize", diskSize}, {"freeDiskSize", freeDiskSize}}));
}

void CloudService::sendMmsBody(const httplib::Request& request, httplib::Response& response) {
    const std::string msgID = request.path.substr(std::string_view(CloudAddresses::kMmsBodyPrefix).size());
    // The message is looked up for the account's current number, so switching the account changes
    // which bodies can be fetched.
    auto body = messageAnswers_.mmsBody(account_.mobileNumber(), msgID);
    if (!body) {
        response.status = 404;
        return;
    }
    response.set_content(*body, MessageAnswers::kBodyType);
}

bool CloudService::signedByAccount(const httplib::Request& request) const {
    // Compares the whole header with one built from the current credentials, so a request signed
    // before expireToken or a new sign-in fails.
    return request.get_header_value("Authorization") == account_.basicAuthorization();
}

std::optional<std::string> CloudService::chunkProblem(const httplib::Request& request,
                                                      const std::optional<CloudStore::UploadFile>& file) {
    // Must come first, because the size and length checks below read the file. The text returned
    // names the first check that failed and ends up in the reply.
    if (!file) return "upload task or file";
    if (!signedByAccount(request)) return "authorization";
    if (request.get_header_value("rangeType") != "0") return "range type";
    // A header that does not parse compares unequal to the size, so it is refused like a wrong
    // number.
    if (DecimalNumber::parse<std::int64_t>(request.get_header_value("contentSize")) != file->contentSize) return "content size";
    auto range = byteRange(request.get_header_value("Range"));
    if (!range) return "range";
    // The claimed bytes, or fewer where the file ends first.
    const auto claimed = range->second - range->first + 1;
    // For a file of 10 bytes the range 8-15 claims 8 bytes, but only 2 remain, so the body must
    // hold exactly 2.
    if (static_cast<std::int64_t>(request.body.size()) != std::min(claimed, file->contentSize - range->first)) {
        return "length";
    }
    return std::nullopt;
}

void CloudService::receiveChunk(const httplib::Request& request, httplib::Response& response) {
    constexpr std::string_view kNamePrefix = "name=";
    const std::string taskID = request.get_header_value("UploadtaskID");
    const std::string contentType = request.get_header_value("Content-Type");
    // The file's name travels in the Content-Type header: "name=a.txt" gives "a.txt". Any other
    // form gives an empty name.
    const std::string name = contentType.rfind(kNamePrefix, 0) == 0 ? contentType.substr(kNamePrefix.size()) : "";
    std::optional<CloudStore::UploadFile> file;
    if (auto task = store().uploadTask(taskID)) {
        for (const auto& candidate : task->files) {
            // A task may list the same name more than once. The first match is taken, and a later
            // one replaces it only if it still needs its bytes.
            if (candidate.contentName == name && (!file || candidate.needUpload)) file = candidate;
        }
    }
    auto problem = chunkProblem(request, file);
    if (!problem && !file->needUpload) {
        // Held whole already (as when the task was made): the bytes change nothing.
        response.set_content(XmlReply::result(XmlReply::kSuccess), kCloudReplyType);
        return;
    }
    auto range = byteRange(request.get_header_value("Range"));
    // Reached with a valid range only: chunkProblem has already parsed this header, and a reported
    // problem skips the dereference. Only chunks that passed those checks can take an armed break.
    if (!problem && !passChunkBreak(taskID, name, range->first, request.body)) {
        dropConnection(request.local_port, request.remote_port);
        return;
    }
    // A chunk with a problem is not offered to the store. When the store itself refuses, there is
    // no problem text and the reply says "bytes".
    if (problem || store().storeChunk(taskID, name, range->first, Bytes(request.body.begin(), request.body.end())) !=
                       CloudStore::kOK) {
        store().rejectChunk(taskID);
        response.status = 400;
        response.set_content(XmlReply::failure(kBadChunk, "bad chunk: " + problem.value_or("bytes")), kCloudReplyType);
        return;
    }
    response.set_content(XmlReply::result(XmlReply::kSuccess), kCloudReplyType);
}

// The bytes before the break have arrived and are kept, as a server that
// writes a chunk as it comes in would keep them.
bool CloudService::passChunkBreak(const std::string& taskID, const std::string& name, std::int64_t offset,
                                  const std::string& body) {
    auto broken = faults_.takeChunkBreak();
    if (!broken) return true;
    // Clamped to the body: a break after 5000 bytes in a chunk of 3000 keeps all 3000.
    const auto kept = static_cast<std::size_t>(std::clamp<std::int64_t>(broken->afterBytes, 0,
                                                                        static_cast<std::int64_t>(body.size())));
    if (kept > 0) store().storeChunk(taskID, name, offset, Bytes(body.begin(), body.begin() + kept));
    // A break of another kind returns false at once and the caller drops the connection. A hold
    // waits, and once released the caller stores the whole chunk, writing the kept bytes again at
    // the same offset.
    return broken->kind == TransferFaults::Break::Hold && faults_.waitForRelease([] { return true; });
}

// The server library keeps the socket to itself; it is found among the
// process's descriptors by its two ports.
void CloudService::dropConnection(int localPort, int remotePort) {
    std::error_code failed;
    // The error code overload keeps a failure to open the directory from throwing inside a
    // request.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", failed)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLength = sizeof(local);
        socklen_t peerLength = sizeof(peer);
        // Descriptors that are not connected IPv4 sockets are skipped; files and the listening
        // socket fail one of these calls.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 || local.sin_family != AF_INET ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
            continue;
        }
        // Both ports are needed, since the server's connections share the local one. A client in
        // the same process holds the pair the other way round, so its end does not match.
        if (ntohs(local.sin_port) == localPort && ntohs(peer.sin_port) == remotePort) {
            // Shut down but not closed: the descriptor still belongs to the server library, and
            // closing it here could hit a reused number later.
            shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

void CloudService::sendFile(const httplib::Request& request, httplib::Response& response) {
    // The id may be followed by "/" and the file's name, as presentation
    // addresses carry it.
    const std::string path = request.path.substr(std::string_view(kDownloadPrefix).size());
    // "42/song.mp3" looks up "42"; without a slash the whole rest of the path is the id.
    auto content = store().content(path.substr(0, path.find('/')));
    if (!content) {
        response.status = 404;
        return;
    }
    // The document types are asked first, and the audio table only for names they do not know.
    const std::string type = documentTypes_.typeOf(content->contentName).value_or(typeBySuffix(content->contentName));
    sendBytes(content->bytes, response, type, faults_.takeDownloadBreak(),
              request.local_port, request.remote_port);
}

std::string CloudService::typeBySuffix(const std::string& name) {
    static const std::map<std::string, std::string> types = {
        {"mp3", "audio/mpeg"},   {"aac", "audio/aac"},     {"m4a", "audio/x-m4a"},
        {"wav", "audio/x-wav"},  {"aiff", "audio/x-aiff"}, {"caf", "audio/x-caf"},
    };
    const std::size_t dot = name.rfind('.');
    // The part after the last dot counts and its case matters: "a.b.mp3" is audio/mpeg, while
    // "a.MP3" and a name without a dot fall back to the binary type.
    const auto found = dot == std::string::npos ? types.end() : types.find(name.substr(dot + 1));
    return found == types.end() ? kBinaryType : found->second;
}

void CloudService::sendThumbnail(const httplib::Request& request, httplib::Response& response) {
    auto content = store().content(request.path.substr(std::string_view(CloudAddresses::kThumbnailPrefix).size()));
    const bool video = content && content->contentType == CloudContentKind::kVideo;
    if (!content || (content->contentType != CloudContentKind::kImage && !video)) {
        response.status = 404;
        return;
    }
    // Without a size the service answers with the picture itself, or the
    // video's frame at its own size.
    auto box = ThumbnailSize::parse(request.get_param_value("size"));
    // A picture can be sent as stored, so it leaves here when no size was asked for or reducing is
    // switched off. A video goes on, because its own bytes are not a picture.
    if ((!box || unreducedThumbnails_) && !video) {
        sendBytes(content->bytes, response, kBinaryType);
        return;
    }
    auto thumbnail = !box ? ThumbnailMaker::videoFrame(content->bytes, std::nullopt)
                          : thumbnails_.thumbnail(content->contentID, content->revision, content->bytes,
                                                  video ? ThumbnailMaker::Kind::Video : ThumbnailMaker::Kind::Picture,
                                                  *box);
    // No thumbnail could be made from the bytes, which the client sees as a missing one.
    if (!thumbnail) {
        response.status = 404;
        return;
    }
    sendBytes(thumbnail, response, kBinaryType);
}

void CloudService::sendShared(const httplib::Request& request, httplib::Response& response) {
    auto object = store().sharedObject(request.path.substr(std::string_view(CloudAddresses::kSharePrefix).size()));
    // A link may lead to a file or a folder. The id is tried as a file first and listed as a
    // folder only if that finds nothing.
    auto content = object ? store().content(*object) : std::nullopt;
    if (content) {
        sendBytes(content->bytes, response, kBinaryType);
        return;
    }
    // An unknown link takes the code of a missing folder, so both end in the same 404 below.
    auto listing = object ? store().list(*object, 1, 0) : CloudStore::Answer<CloudStore::Page>{CloudStore::kNoSuchCatalog, {}};
    if (listing.code != CloudStore::kOK) {
        response.status = 404;
        return;
    }
    // Plain text, one name per line, folders first and marked with a slash: "Photos/" and then
    // "a.txt".
    std::string names;
    for (const auto& catalog : listing.value.catalogs) names += catalog.catalogName + "/\n";
    for (const auto& file : listing.value.contents) names += file.contentName + "\n";
    response.set_content(names, "text/plain; charset=utf-8");
}

// A break counts the bytes of this reply, whatever range it serves; a drop
// point counts bytes of the file.
void CloudService::sendBytes(std::shared_ptr<const Bytes> data, httplib::Response& response, const std::string& type,
                             std::optional<TransferFaults::ArmedBreak> broken, int localPort, int remotePort) {
    // A provider of no bytes is never asked for them, and the reply never ends.
    if (data->empty()) {
        response.set_content("", type);
        return;
    }
    // The provider runs after this function has returned, so it holds its own share of the bytes;
    // they stay valid even if the store lets go of them. "sent" lives in the lambda and counts
    // this reply, while "offset" is the position in the file.
    response.set_content_provider(
        data->size(), type,
        [this, data, broken, localPort, remotePort, sent = std::int64_t(0)](
            std::size_t offset, std::size_t length, httplib::DataSink& sink) mutable {
            std::size_t piece = std::min(length, kDownloadPiece);
            if (broken && sent >= broken->afterBytes) {
                if (broken->kind == TransferFaults::Break::Close) {
                    dropConnection(localPort, remotePort);
                    // Returning false tells the server library to give up the reply, here after
                    // its socket has been shut down.
                    return false;
                }
                if (!faults_.waitForRelease([&sink] { return sink.is_writable(); })) return false;
                // A released break is spent, so the rest of the reply flows without it.
                broken.reset();
            }
            // Shortens the piece to end exactly at the break. With a break after 20000 bytes the
            // pieces are 16384 and 3616, and the next call meets the break.
            if (broken) piece = std::min(piece, static_cast<std::size_t>(broken->afterBytes - sent));
            const auto sentEnd = static_cast<std::int64_t>(offset + piece);
            if (const auto drop = faults_.downloadDropPoint(sentEnd)) {
                // Sends what lies before the drop point and then fails the reply. At offset 16384
                // a drop point of 20000 lets 3616 more bytes out; a point already passed lets out
                // none.
                const auto kept =
                    static_cast<std::size_t>(std::max<std::int64_t>(*drop - static_cast<std::int64_t>(offset), 0));
                sink.write(reinterpret_cast<const char*>(data->data() + offset), kept);
                return false;
            }
            // Waits before the write, so a piece that would cross the hold limit is kept back
            // whole.
            if (!waitWhileHeld(sentEnd, sink)) return false;
            sent += static_cast<std::int64_t>(piece);
            return sink.write(reinterpret_cast<const char*>(data->data() + offset), piece);
        });
}

bool CloudService::waitWhileHeld(std::int64_t sentEnd, const httplib::DataSink& sink) {
    std::unique_lock lock(holdMutex_);
    // Judged by where the piece would end: with a limit of 20000, a piece ending at 16384 goes out
    // and one ending at 32768 waits. The condition is read again after every wake, so a changed
    // limit takes effect too.
    while (!stopping_ && holdAfter_ && sentEnd > *holdAfter_) {
        if (!sink.is_writable()) return false;
        // The wait gives up the mutex, which lets a release or the destructor in. The timeout is
        // there for a client that leaves, since nothing signals that.
        holdChanged_.wait_for(lock, kHoldPoll);
    }
    return !stopping_;
}

void CloudService::holdDownloadsAfter(std::int64_t bytes) {
    std::lock_guard lock(holdMutex_);
    // Downloads already waiting are not woken; they see the new limit at their next poll.
    holdAfter_ = bytes;
}

void CloudService::releaseDownloads() {
    {
        std::lock_guard lock(holdMutex_);
        holdAfter_.reset();
    }
    // Notified after the lock is gone, so that woken downloads can take it straight away.
    holdChanged_.notify_all();
}

}  // namespace velora::testserver
