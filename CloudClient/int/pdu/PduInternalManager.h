#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CloudClient/int/pdu/PduDownloadDelegate.h"
#include "CloudClient/int/pdu/PduPart.h"
#include "transport/TxHTTPRequest.h"
#include "transport/TxHTTPRequestDelegate.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The MMS decoder for Base64 text, and a PDU download over the HTTP
// transport. parsePduData is stateless and safe on any thread; a manager
// runs one download at a time, holds its request until it ends and tells
// its delegate, which it does not keep alive.
class PduInternalManager : public TxHTTPRequestDelegate, public std::enable_shared_from_this<PduInternalManager> {
public:
    static constexpr const char* kUniquenessID = "uniquenessID";
    static constexpr const char* kDownloadID = "downLoadPduData";

    // The parts of the PDU the Base64 text holds: nothing when the text is
    // not Base64, no parts when the PDU does not decode.
    static std::optional<std::vector<PduPartRef>> parsePduData(std::span<const std::uint8_t> base64);

    void downLoadPduData(const std::string& address);

    std::shared_ptr<PduDownloadDelegate> uiDelegate() const { return uiDelegate_.lock(); }
    void setUiDelegate(const std::shared_ptr<PduDownloadDelegate>& delegate) { uiDelegate_ = delegate; }

    void requestFinished(TxHTTPRequest& request) override;
    void requestFailed(TxHTTPRequest& request) override;
    void requestDownProgress(TxHTTPRequest& request, float progress) override;

private:
    std::weak_ptr<PduDownloadDelegate> uiDelegate_;
    TxHTTPRequestRef request_;
};

}  // namespace velora::cloud
