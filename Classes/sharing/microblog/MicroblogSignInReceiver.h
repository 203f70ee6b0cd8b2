#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Classes/sharing/microblog/MbShareKitDelegate.h"
#include "Classes/sharing/microblog/MicroblogSignInListener.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The share kit archives its sign-in delegate and tells the copy it decodes,
// so the share screens hand it this small record instead of themselves: it
// names the screen that started the sign-in, and the decoded copy forwards
// "txSuccess:" and "txError:" to that screen while it is alive. An outcome
// for a closed screen is dropped. Main thread.
class MicroblogSignInReceiver : public MbShareKitDelegate {
public:
    static constexpr const char* kClassName = "MicroblogSignInReceiver";
    static constexpr const char* kSuccessOperation = "txSuccess:";
    static constexpr const char* kFailureOperation = "txError:";

    // Makes a receiver for the listener the kit's delegate and starts the
    // kit's Tencent sign-in.
    static void startTencentSignIn(const std::shared_ptr<MicroblogSignInListener>& listener);

    explicit MicroblogSignInReceiver(std::uint64_t listenerID) : listenerID_(listenerID) {}
    explicit MicroblogSignInReceiver(KeyedUnarchiver& coder);

    std::string archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    bool performOperation(const std::string& name, const Value& object) override;

private:
    std::uint64_t listenerID_;

    static std::map<std::uint64_t, std::weak_ptr<MicroblogSignInListener>>& listeners();
    static std::uint64_t enrol(const std::shared_ptr<MicroblogSignInListener>& listener);
};

}  // namespace velora::app
