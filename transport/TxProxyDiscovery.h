#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/net/FileInputStream.h"
#include "platform/net/HTTPReadStream.h"
#include "transport/TxProxyOptions.h"
#include "transport/Namespace.h"

namespace velora::transport {

class TxHTTPRequest;

// Settles the proxy a request goes through: the caller's, the system's, or the
// answer of a proxy auto-configuration script, read from a local file a
// piece at a time or fetched by a request of its own (which reports on the
// network thread). A script that cannot be had or run leaves the request
// direct, and so does one larger than kScriptSizeLimit or one that failed
// before (TxProxyScriptFailures). What it settles on is written into the request's proxy options,
// which it does not own and which must outlive it. Owned by one request and
// used on its network thread under its lock.
class TxProxyDiscovery {
public:
    // What the request does before its exchange opens.
    enum class Next { Connect, FetchScript, Fail };
    enum class ScriptSource { LocalFile, HTTP, None };
    // Many times the largest scripts networks hand out.
    static constexpr std::size_t kScriptSizeLimit = 4u << 20;

    explicit TxProxyDiscovery(TxProxyOptions& proxy) : proxy_(proxy) {}

    bool isPACFileRequest() const { return isPACFileRequest_; }
    void setIsPACFileRequest(bool isPAC) { isPACFileRequest_ = isPAC; }

    // Takes the system's proxy for `url` unless one is set or a script is named.
    Next choose(const Url& url);
    ScriptSource scriptSource() const;
    // Evaluates the script for `url` and takes its first answer.
    void runScript(const std::optional<std::string>& script, const Url& url);
    // The script's fetch stopped at kScriptSizeLimit.
    void noteScriptTooLarge();
    void applyTo(HTTPReadStream& stream);

    // The local script, read a piece per call; at its end (or once
    // `failed`) the script runs and discovery is done.
    enum class Piece { NotReading, More, Done };
    void openLocalScript();
    Piece readLocalScriptPiece(bool failed, const Url& url);
    // Gives up the read after `timer` fires.
    void setLocalReadTimer(TimerRef timer) { localReadTimer_ = std::move(timer); }
    bool isReadingLocalScript() const { return localScript_ != nullptr; }

    // The request fetching the script over HTTP, while it runs.
    void holdScriptRequest(std::shared_ptr<TxHTTPRequest> request) { scriptRequest_ = std::move(request); }
    bool isScriptRequest(const TxHTTPRequest& request) const { return scriptRequest_.get() == &request; }
    std::shared_ptr<TxHTTPRequest> takeScriptRequest() { return std::move(scriptRequest_); }
    // The owner stopped while its script was on the way: the local read ends
    // (the script request, if any, is the caller's to take and cancel).
    void stopReading();

private:
    TxProxyOptions& proxy_;
    bool isPACFileRequest_ = false;
    std::shared_ptr<TxHTTPRequest> scriptRequest_;
    std::shared_ptr<FileInputStream> localScript_;
    std::optional<Bytes> localScriptData_;
    TimerRef localReadTimer_;

    void takeFromDescription(const DictRef& description);
    // False, the script given up, once it grows past the limit.
    bool keepLocalScriptPiece(const std::uint8_t* piece, std::size_t size);
    void closeLocalScript();
};

}  // namespace velora::transport
