/*
 * Fills the request's proxy options in stages and finally puts them on the stream. choose() either
 * settles the proxy or asks for a script; the caller then uses scriptSource() to pick between the
 * local read and an HTTP fetch, and the text from either goes through runScript(). System settings
 * and script answers are both read by takeFromDescription(), and applyTo() comes last, once the
 * options are settled. If the options still lack a host or port, the stream is left without a
 * proxy.
 */
#include "transport/TxProxyDiscovery.h"

#include "platform/foundation/Text.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/net/ProxyDescription.h"
#include "platform/net/ProxyScriptEvaluator.h"
#include "platform/net/SystemProxySettings.h"
#include "transport/TxProxyScriptFailures.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

constexpr std::size_t kPACReadPiece = 16384;

}  // namespace

TxProxyDiscovery::Next TxProxyDiscovery::choose(const Url& url) {
    // A request that fetches a script must not look for one itself, or it would need a script to
    // get the script. A host or a port alone already counts as the caller's choice.
    if (isPACFileRequest_ || !proxy_.host.empty() || proxy_.port != 0) return Next::Connect;
    if (proxy_.PACurl) return Next::FetchScript;
    ArrayRef proxies = SystemProxySettings::copyProxiesForURL(url, SystemProxySettings::copySystemProxySettings());
    if (!proxies) return Next::Fail;
    if (proxies->size() == 0) return Next::Connect;
    // Just the first entry is used; later ones are not kept as fallbacks.
    DictRef first = proxies->get(0).dict();
    Value scriptAddress = first ? first->get(ProxyDescription::kCFProxyAutoConfigurationURLKey) : Value();
    if (scriptAddress.isString()) {
        // An address that does not parse leaves PACurl empty, and scriptSource() then answers
        // None.
        proxy_.PACurl = Url::parse(scriptAddress.string());
        return Next::FetchScript;
    }
    takeFromDescription(first);
    return Next::Connect;
}

void TxProxyDiscovery::takeFromDescription(const DictRef& description) {
    if (!description) return;
    proxy_.host = description->get(ProxyDescription::kCFProxyHostNameKey).stringValue();
    Value port = description->get(ProxyDescription::kCFProxyPortNumberKey);
    proxy_.port = port ? port.intValue() : 0;
    proxy_.type = description->get(ProxyDescription::kCFProxyTypeKey).stringValue();
    // A "none" entry means a direct connection, and the empty host makes applyTo() skip the proxy.
    if (proxy_.type == ProxyDescription::kCFProxyTypeNone) proxy_.host.clear();
}

TxProxyDiscovery::ScriptSource TxProxyDiscovery::scriptSource() const {
    std::string scheme = proxy_.PACurl ? Text::lowercase(proxy_.PACurl->scheme()) : "";
    if (scheme == "file") return ScriptSource::LocalFile;
    if (scheme == "http" || scheme == "https") return ScriptSource::HTTP;
    return ScriptSource::None;
}

void TxProxyDiscovery::runScript(const std::optional<std::string>& script, const Url& url) {
    TxProxyScriptFailures& failures = TxProxyScriptFailures::shared();
    // Known failures are checked before the evaluator runs, so a script that hung or broke once
    // does not cost that time again. A missing script leaves the options as they were.
    if (!script || failures.hasFailed(*script)) return;
    ErrorRef evaluationError;
    ArrayRef proxies = ProxyScriptEvaluator::copyProxiesForAutoConfigurationScript(*script, url, &evaluationError);
    if (evaluationError) failures.noteFailure(*script, proxy_.PACurl, *evaluationError);
    if (evaluationError || !proxies || proxies->size() == 0) return;
    takeFromDescription(proxies->get(0).dict());
}

void TxProxyDiscovery::noteScriptTooLarge() {
    TxProxyScriptFailures::shared().noteTooLarge(proxy_.PACurl, kScriptSizeLimit);
}

void TxProxyDiscovery::applyTo(HTTPReadStream& stream) {
    if (proxy_.host.empty() || proxy_.port == 0) return;
    // The default type is written back into the request's options, so it shows there too.
    if (proxy_.type.empty()) proxy_.type = ProxyDescription::kCFProxyTypeHTTP;
    if (proxy_.type != ProxyDescription::kCFProxyTypeSOCKS) stream.setHTTPProxy(proxy_.host, proxy_.port);
}

void TxProxyDiscovery::openLocalScript() {
    // PACurl is dereferenced unchecked, so call this only after scriptSource() has answered
    // LocalFile.
    localScript_ = std::make_shared<FileInputStream>(proxy_.PACurl->path());
    localScript_->open();
}

// A positive count is kept and asks for another call, zero is the end of the file and runs the
// script, and a negative one ends the read without running it. A piece that passes the limit also
// ends it unrun, as does an empty file, which never creates localScriptData_.
TxProxyDiscovery::Piece TxProxyDiscovery::readLocalScriptPiece(bool failed, const Url& url) {
    if (!localScript_) return Piece::NotReading;
    std::uint8_t buffer[kPACReadPiece];
    long count = failed ? -1 : localScript_->read(buffer, sizeof buffer);
    if (count > 0 && keepLocalScriptPiece(buffer, static_cast<std::size_t>(count))) return Piece::More;
    if (count == 0 && localScriptData_) {
        auto script = TextEncoding::decode(*localScriptData_, "utf-8");
        // ISO-8859-1 gives every byte a character, so a script that is not valid UTF-8 can still
        // be read.
        if (!script) script = TextEncoding::decode(*localScriptData_, "iso-8859-1");
        runScript(script, url);
    }
    closeLocalScript();
    return Piece::Done;
}

bool TxProxyDiscovery::keepLocalScriptPiece(const std::uint8_t* piece, std::size_t size) {
    if (!localScriptData_) localScriptData_ = Bytes();
    localScriptData_->insert(localScriptData_->end(), piece, piece + size);
    // A script of exactly the limit is accepted: 256 full pieces of 16384 bytes make 4194304, and
    // one byte more gives up.
    if (localScriptData_->size() <= kScriptSizeLimit) return true;
    noteScriptTooLarge();
    return false;
}

void TxProxyDiscovery::closeLocalScript() {
    if (localReadTimer_) localReadTimer_->invalidate();
    localReadTimer_.reset();
    if (localScript_) localScript_->close();
    localScript_.reset();
    localScriptData_.reset();
}

void TxProxyDiscovery::stopReading() {
    if (localScript_) closeLocalScript();
}

}  // namespace velora::transport
