#pragma once

#include <functional>
#include <memory>
#include <set>

#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The reply registrations of one request adapter with the client library:
// replies of the registered types go to the receiver until the type is
// unregistered, and every type still registered is unregistered when this
// object goes, so a late reply never reaches an adapter that is gone. The
// adapter keeps it as a member and gives a receiver that calls itself.
// Main thread.
class ReplyRegistration {
public:
    using Receiver = std::function<void(const DictRef& reply, int type, int status)>;

    explicit ReplyRegistration(Receiver receiver);
    ~ReplyRegistration();
    ReplyRegistration(const ReplyRegistration&) = delete;
    ReplyRegistration& operator=(const ReplyRegistration&) = delete;

    void registerFor(int type);
    void unregister(int type);
    bool isRegisteredFor(int type) const { return types_.contains(type); }

private:
    class Forwarder : public ICloudProtocolUI {
    public:
        explicit Forwarder(Receiver receiver) : receiver_(std::move(receiver)) {}
        void handleResponse(const DictRef& dict, int type, int status) override { receiver_(dict, type, status); }

    private:
        Receiver receiver_;
    };

    std::shared_ptr<Forwarder> forwarder_;
    std::set<int> types_;
};

}  // namespace velora::app
