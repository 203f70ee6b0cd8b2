#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/URLProtocolClient.h"
#include "platform/net/URLRequest.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

class URLProtocol;
using URLProtocolRef = std::shared_ptr<URLProtocol>;

// A handler of URL loads for the requests it accepts. The loading system
// (URLConnection) asks the registered classes, the latest registered first,
// whether one takes a request; the first that does gets an object of its own
// for that one load, started with startLoading() and stopped with
// stopLoading(), both on the loading thread. Registration is thread-safe.
//
//   URLProtocol::registerClass(URLProtocol::classOf<MyProtocol>());
//   // MyProtocol: static kClassName, canInitWithRequest, canonicalRequestForRequest,
//   //             MyProtocol(const URLRequest&, std::shared_ptr<URLProtocolClient>)
class URLProtocol : public std::enable_shared_from_this<URLProtocol> {
public:
    // What the loading system knows of a registered protocol class.
    struct Class {
        std::string name;
        std::function<bool(const URLRequest&)> canInitWithRequest;
        std::function<URLRequest(const URLRequest&)> canonicalRequestForRequest;
        std::function<URLProtocolRef(const URLRequest&, std::shared_ptr<URLProtocolClient>)> make;
    };

    template <class T>
    static Class classOf() {
        return {T::kClassName, &T::canInitWithRequest, &T::canonicalRequestForRequest,
                [](const URLRequest& request, std::shared_ptr<URLProtocolClient> client) {
                    return std::make_shared<T>(request, std::move(client));
                }};
    }

    // Registering a name again moves the class to the front.
    static void registerClass(Class protocolClass);
    static void unregisterClass(const std::string& name);
    // The latest registered class that takes `request`.
    static std::optional<Class> classForRequest(const URLRequest& request);

    URLProtocol(URLRequest request, std::shared_ptr<URLProtocolClient> client);
    virtual ~URLProtocol() = default;

    const URLRequest& request() const { return request_; }
    const std::shared_ptr<URLProtocolClient>& client() const { return client_; }

    virtual void startLoading() = 0;
    virtual void stopLoading() = 0;

private:
    URLRequest request_;
    std::shared_ptr<URLProtocolClient> client_;
};

}  // namespace velora::platform::net
