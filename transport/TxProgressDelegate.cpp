/*
 * Matches selector names by string comparison: a sender asks respondsToSelector() first, then
 * perform() routes the amount to the matching virtual method.
 */
#include "transport/TxProgressDelegate.h"
#include "transport/Namespace.h"

namespace velora::transport {

bool TxProgressDelegate::respondsToSelector(const std::string& selector) const {
    return selector == kSetProgress || selector == kDidReceiveBytes || selector == kDidSendBytes ||
           selector == kIncrementDownloadSizeBy || selector == kIncrementUploadSizeBy;
}

// A name outside the four byte-count selectors, kSetProgress included, matches no branch and the
// call does nothing.
void TxProgressDelegate::perform(const std::string& selector, TxHTTPRequest& request, std::int64_t amount) {
    if (selector == kDidReceiveBytes) return requestDidReceiveBytes(request, amount);
    if (selector == kDidSendBytes) return requestDidSendBytes(request, amount);
    if (selector == kIncrementDownloadSizeBy) return requestIncrementDownloadSizeBy(request, amount);
    if (selector == kIncrementUploadSizeBy) return requestIncrementUploadSizeBy(request, amount);
}

}  // namespace velora::transport
