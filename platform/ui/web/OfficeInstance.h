#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/ChildProcess.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystemConfinement.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The one LibreOffice kept running for the program's conversions. Starting
// the office suite takes most of a conversion, so it stays up with a
// placeholder document open (which keeps it from quitting after a
// conversion), and each `soffice --convert-to` of the same profile hands its
// document to it and returns within a second. It starts when the first
// document asks, on a new profile too, and that document goes to it once it
// takes documents, so that a second document opened straight after the
// first finds it up. The profile lives under Caches, so it is warm from the
// first conversion of a run; a user's own LibreOffice uses another and is
// neither used nor disturbed. Conversions take turns, as they share the
// profile.
class OfficeInstance {
public:
    // Whether the waiting conversion has been given up.
    using Cancelled = std::function<bool()>;
    static constexpr const char* kProgram = "soffice";

    static OfficeInstance& shared();
    ~OfficeInstance();
    OfficeInstance(const OfficeInstance&) = delete;
    OfficeInstance& operator=(const OfficeInstance&) = delete;

    // Waits for the turn of one conversion; none when cancelled meanwhile.
    std::unique_lock<std::mutex> takeTurn(const Cancelled& cancelled);
    // Within a turn: starts the kept instance when none runs and waits until
    // it takes documents (on a new profile, past its second start), or has
    // ended. False when cancelled or past the deadline first: a converter
    // started then would not find it and would take the profile as a second
    // instance.
    bool waitForKept(TimePoint deadline, const Cancelled& cancelled);
    // After a conversion, within its turn: one that succeeded leaves the
    // profile past its first start. An instance that did not take or convert
    // the document in time is ended (it would hold up every later document);
    // one is started when none runs, on a profile past its first start.
    void endTurn(const ChildProcess::Result& converter);
    // Starts the suite with these arguments on the kept profile. Its home,
    // caches, settings and temporary files are kept in the profile too, out
    // of the user's own and of the system's folders. It is confined to the
    // profile and what it needs of the system, where the kernel can do so:
    // a document's links to other files or to a pipe reach nothing. It is
    // off the network (NetworkConfinement), or not started: a document's
    // links to addresses reach nothing either.
    static std::unique_ptr<ChildProcess> startSuite(std::vector<std::string> arguments);
    static std::vector<FileSystemConfinement::Rule> confinementRules();
    static std::string profileDirectory();
    // Where documents to convert go: the suite reads nothing else of the data folder.
    static std::string temporaryDirectory();
    // The socket in /tmp by which a later start of the suite on the profile
    // hands its document to the running one. The suite makes it there
    // whatever TMPDIR says, and removes it only when it quits by itself.
    static std::string handOverSocket(const std::string& profile);

private:
    OfficeInstance() = default;
    void startKept();
    // Ends the kept instance, and removes the socket it leaves.
    void endKept();

    std::mutex turn_;
    std::unique_ptr<ChildProcess> kept_;
    // Where the kept instance has its profile: tests move the data folder.
    std::string keptProfile_;
    // Worked out as it starts: at exit the digest may no longer be at hand.
    std::string keptSocket_;
};

}  // namespace velora::platform::ui
