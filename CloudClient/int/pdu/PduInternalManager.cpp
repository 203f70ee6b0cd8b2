/*
 * Turns Base64 text into PDU parts, and separately fetches raw PDU bytes over HTTP. The two paths
 * don't meet here: a finished download hands its bytes to the delegate undecoded. The manager must
 * be owned by a shared_ptr before a download starts, because shared_from_this throws otherwise.
 */
#include "CloudClient/int/pdu/PduInternalManager.h"

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/pdu/PduParser.h"
#include "formats/codec/Base64Codec.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

std::optional<std::vector<PduPartRef>> PduInternalManager::parsePduData(std::span<const std::uint8_t> base64) {
    auto pdu = Base64Codec::decodeData(base64);
    if (!pdu) {
        ZZLOG_ERROR("parsePduData Decode base64 error.");
        return std::nullopt;
    }
    PduParser parser;
    auto body = parser.parseData(*pdu);
    // A PDU without a body gives an empty list, which callers can tell from the nullopt for bad
    // Base64.
    return body ? body->getAllParts() : std::vector<PduPartRef>();
}

void PduInternalManager::downLoadPduData(const std::string& address) {
    request_ = TxHTTPRequest::requestWithURL(Url::parse(address));
    request_->setIsShowProgress(true);
    request_->setUserInfo(Dict::make({{kUniquenessID, kDownloadID}}));
    request_->setDelegate(shared_from_this());
    request_->startAsynchronous();
}

void PduInternalManager::requestFinished(TxHTTPRequest& request) {
    ZZLOG_INFO("Down load PDU data finished!");
    // The response is read before request_ is released, and a missing one is passed on as empty
    // bytes.
    if (auto delegate = uiDelegate()) delegate->downLoadPduSuccess(request.responseData().value_or(Bytes()));
    request_.reset();
}

void PduInternalManager::requestFailed(TxHTTPRequest&) {
    ZZLOG_INFO("failed download PDU data!");
    if (auto delegate = uiDelegate()) delegate->downLoadPduDataFailed();
    request_.reset();
}

void PduInternalManager::requestDownProgress(TxHTTPRequest&, float progress) {
    if (auto delegate = uiDelegate()) delegate->downLoadPduProgress(progress);
}

}  // namespace velora::cloud
