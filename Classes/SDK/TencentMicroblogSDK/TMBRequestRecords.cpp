/*
 * Keeps each request together with its caller's target and operations, and finds the record again
 * by the request's object identity when a reply comes. Whether a record is dropped or its request
 * stopped depends on the request's own complete() and isConnected(), so no separate state is kept
 * here.
 */
#include "Classes/SDK/TencentMicroblogSDK/TMBRequestRecords.h"

#include <algorithm>

#include "Classes/Namespace.h"

namespace velora::app {

void TMBRequestRecords::add(const TMBRequestRef& request, std::weak_ptr<void> delegate, TMBSuccessCallback onSuccess,
                            TMBFailureCallback onFailure) {
    // Runs before the new record is stored, so the newcomer is not checked. Dropping a record
    // releases its hold on the request.
    std::erase_if(records_, [](const Record& record) { return record.request->complete(); });
    records_.push_back({request, DelegateObject(std::move(delegate)), std::move(onSuccess), std::move(onFailure)});
}

template <class Callback, class Argument>
void TMBRequestRecords::callRecordOf(const TMBRequest& request, Callback Record::*operation,
                                     const Argument& argument) {
    for (const auto& record : records_) {
        if (record.request.get() != &request) continue;
        const auto target = record.delegate.delegate();
        // A copy: the operation may add requests, moving the records.
        const Callback callback = record.*operation;
        // During this call add() may erase this very record, as its request can already be
        // complete. Neither `record` nor the loop may be used afterwards, hence the return.
        if (target && callback) callback(argument);
        return;
    }
}

void TMBRequestRecords::succeed(const TMBRequest& request, const Value& result) {
    callRecordOf(request, &Record::successCallBack, result);
}

void TMBRequestRecords::fail(const TMBRequest& request, const ErrorRef& error) {
    callRecordOf(request, &Record::failureCallback, error);
}

void TMBRequestRecords::cancelAll() {
    for (auto& record : records_) {
        // disconnect() does not report to the request's delegate, so no operation is run for a
        // stopped request.
        if (!record.request->complete()) record.request->disconnect();
    }
}

void TMBRequestRecords::cancelFor(const std::weak_ptr<void>& delegate) {
    for (auto& record : records_) {
        if (record.delegate.holds(delegate) && !record.request->complete()) record.request->disconnect();
    }
}

bool TMBRequestRecords::hasUnderWayFor(const std::weak_ptr<void>& delegate) const {
    return std::ranges::any_of(records_, [&delegate](const Record& record) {
        return record.delegate.holds(delegate) && record.request->isConnected();
    });
}

}  // namespace velora::app
