/*
 * Carries a sign-in outcome back to a screen through an archive that can hold only plain data.
 * Enrolling a listener stores a weak pointer under a fresh number, and the receiver archives that
 * number alone. The decoded copy looks the number up in the same static map, so the map is what
 * links the two objects.
 */
#include "Classes/sharing/microblog/MicroblogSignInReceiver.h"

#include <cstdlib>

#include "Classes/sharing/microblog/MbShareKit.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace velora::app {

namespace {

constexpr const char* kListenerKey = "listener";

}  // namespace

// The number travels as decimal text; text without digits gives 0, which no listener has, since
// enrolling counts from 1.
MicroblogSignInReceiver::MicroblogSignInReceiver(KeyedUnarchiver& coder)
    : listenerID_(std::strtoull(coder.decodeObjectForKey(kListenerKey).stringValue().c_str(), nullptr, 10)) {}

void MicroblogSignInReceiver::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeObject(std::to_string(listenerID_), kListenerKey);
}

std::map<std::uint64_t, std::weak_ptr<MicroblogSignInListener>>& MicroblogSignInReceiver::listeners() {
    static std::map<std::uint64_t, std::weak_ptr<MicroblogSignInListener>> enrolled;
    return enrolled;
}

std::uint64_t MicroblogSignInReceiver::enrol(const std::shared_ptr<MicroblogSignInListener>& listener) {
    static std::uint64_t lastID = 0;
    auto& enrolled = listeners();
    // Entries of closed screens are dropped here, so the map doesn't grow with each sign-in.
    std::erase_if(enrolled, [](const auto& entry) { return entry.second.expired(); });
    enrolled[++lastID] = listener;
    return lastID;
}

void MicroblogSignInReceiver::startTencentSignIn(const std::shared_ptr<MicroblogSignInListener>& listener) {
    static const bool registered = [] {
        MbShareKit::registerDelegateClass<MicroblogSignInReceiver>(kClassName);
        return true;
    }();
    (void)registered;
    MbShareKit& kit = MbShareKit::mainShare();
    kit.setDelegate(std::make_shared<MicroblogSignInReceiver>(enrol(listener)));
    kit.startTxOauthWithSelector(kSuccessOperation, kFailureOperation);
}

bool MicroblogSignInReceiver::performOperation(const std::string& name, const Value& object) {
    if (name != kSuccessOperation && name != kFailureOperation) return false;
    const auto found = listeners().find(listenerID_);
    const auto listener = found == listeners().end() ? nullptr : found->second.lock();
    // Still true, because false means an unknown operation name, not a missing screen.
    if (!listener) return true;
    if (name == kSuccessOperation) {
        listener->txSuccess(object);
    } else {
        listener->txError(object);
    }
    return true;
}

}  // namespace velora::app
