#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/contacts/sync/HttpRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The root of the contact-sync engines: holds on to objects (a delegate the
// engine does not own) for the length of an exchange, and makes the
// engines' requests. postData and postFinished may be called from any thread.
class SuperNetworkEngine {
public:
    static constexpr const char* kContentTypeHeader = "Content-Type";
    static constexpr const char* kContentType = "Text";

    virtual ~SuperNetworkEngine() = default;

    // Nothing for no object.
    void postData(std::shared_ptr<void> object);
    // Gives back one hold on the object.
    void postFinished(const std::shared_ptr<void>& object);

protected:
    // A request with the header "Content-Type: Text" that reports to the
    // delegate; none when the address is no URL.
    static HttpRequestRef makeRequest(const std::string& address, const std::string& method,
                                      std::weak_ptr<HttpRequestDelegate> delegate);
    // The reply as text; none when it is not UTF-8.
    static std::optional<std::string> textOfReply(const Bytes& reply);

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<void>> held_;
};

}  // namespace velora::app
