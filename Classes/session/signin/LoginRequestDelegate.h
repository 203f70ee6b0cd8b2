#pragma once

#include <optional>

#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What a sign-in screen hears from its LoginRequest, on the main thread.
// Every operation is optional. The request asks respondsTo...() before it
// calls showLoading, showVerificationView, hidVerificationView and
// getPicVerificationImag, and calls updataLoginValue unasked.
class LoginRequestDelegate {
public:
    virtual ~LoginRequestDelegate() = default;

    // The outcome of one step: its request type and status.
    virtual void updataLoginValue(int /*type*/, int /*status*/) {}
    virtual void showLoading() {}
    virtual void showVerificationView() {}
    virtual void hidVerificationView() {}
    // The picture of a picture-code reply; nothing when the reply had none.
    virtual void getPicVerificationImag(const std::optional<Bytes>& /*picture*/) {}

    virtual bool respondsToShowLoading() const { return false; }
    virtual bool respondsToShowVerificationView() const { return false; }
    virtual bool respondsToHidVerificationView() const { return false; }
    virtual bool respondsToGetPicVerificationImag() const { return false; }
};

}  // namespace velora::app
