#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "Classes/SDK/TencentMicroblogSDK/DelegateObject.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBRequest.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The operations a caller gives with each engine call: called only while
// the call's target (not owned) lives, and skipped when empty, as an
// operation the target does not implement. Success carries the parsed reply
// (or the raw bytes), or nil for sign-in; failure an Error.
using TMBSuccessCallback = std::function<void(const Value& result)>;
using TMBFailureCallback = std::function<void(const ErrorRef& error)>;

// The engine's requests, each with its caller's target and operations: a
// reply reaches the operations of its own request only. Records of finished
// requests go when the next one comes. Main thread only.
class TMBRequestRecords {
public:
    void add(const TMBRequestRef& request, std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
             TMBFailureCallback onFailure);
    // The operations may add requests.
    void succeed(const TMBRequest& request, const Value& result);
    void fail(const TMBRequest& request, const ErrorRef& error);
    // Stops the unfinished requests, of every target or of one.
    void cancelAll();
    void cancelFor(const std::weak_ptr<void>& delegate);
    bool hasUnderWayFor(const std::weak_ptr<void>& delegate) const;

private:
    struct Record {
        TMBRequestRef request;
        DelegateObject delegate;
        TMBSuccessCallback successCallBack;
        TMBFailureCallback failureCallback;
    };

    template <class Callback, class Argument>
    void callRecordOf(const TMBRequest& request, Callback Record::*operation, const Argument& argument);

    std::vector<Record> records_;
};

}  // namespace velora::app
