/*
 * Starts a connection with itself as the delegate and runs the main loop while the callbacks fill
 * its fields. Either a finish or an error ends the wait.
 */
#include "support/net/URLLoadRecorder.h"

#include <chrono>

#include "platform/foundation/RunLoop.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

bool URLLoadRecorder::load(const URLRequest& request) {
    // The recorder must already be held by a shared_ptr, or shared_from_this throws. No field is
    // reset here, so use a new recorder for each load: an old finish or error would end the wait
    // at once.
    connection = URLConnection::connectionWithRequest(request, shared_from_this());
    return RunLoop::main().runUntil([this] { return finished || error; }, std::chrono::seconds(5));
}

std::optional<URLRequest> URLLoadRecorder::willSendRequest(URLConnection&, const URLRequest& request,
                                                           const URLResponseRef& redirectResponse) {
    // Recorded before the refusal below, so a refused redirect still appears in the list with its
    // status.
    sends.push_back({request.url().absoluteString(), redirectResponse ? redirectResponse->statusCode() : 0});
    if (redirectResponse && refuseRedirects) return std::nullopt;
    return request;
}

void URLLoadRecorder::didReceiveResponse(URLConnection&, const URLResponseRef& received) { response = received; }

void URLLoadRecorder::didReceiveData(URLConnection&, const Bytes& received) {
    // The body may come in several pieces, so each is appended.
    data.insert(data.end(), received.begin(), received.end());
}

void URLLoadRecorder::didFailWithError(URLConnection&, const ErrorRef& failure) { error = failure; }

void URLLoadRecorder::didFinishLoading(URLConnection&) { finished = true; }

URLRequest urlRequestFor(const std::string& url) { return URLRequest(*Url::parse(url)); }

}  // namespace velora::testsupport
