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
// the office suite takes most of a conversion, so after the first one it
// stays up with a placeholder document open (which keeps it from quitting
// after a conversion), and each later `soffice --convert-to` of the same
// profile hands its document to it and returns within a second. The profile
// lives under Caches, so it is warm from the first conversion of a run; a
// user's own LibreOffice uses another and is neither used nor disturbed.
// Conversions take turns, as they share the profile.
class OfficeInstance {
public:
    // Whether the conversion waiting for its turn has been given up.
    using Cancelled = std::function<bool()>;
    static constexpr const char* kProgram = "soffice";

    static OfficeInstance& shared();
    OfficeInstance(const OfficeInstance&) = delete;
    OfficeInstance& operator=(const OfficeInstance&) = delete;

    // Waits for the turn of one conversion and for the kept instance, if
    // one is starting, to take documents; none when cancelled meanwhile.
    std::unique_lock<std::mutex> takeTurn(Duration limit, const Cancelled& cancelled);
    // After a conversion, within its turn: an instance that did not finish
    // in time is ended (it would hold up every later document); one is
    // started when none runs.
    void endTurn(bool timedOut);
    // Starts the suite with these arguments on the kept profile. Its home,
    // caches, settings and temporary files are kept in the profile too, out
    // of the user's own and of the system's folders. It is confined to the
    // profile and what it needs of the system, where the kernel can do so:
    // a document's links to other files or to a pipe reach nothing.
    static std::unique_ptr<ChildProcess> startSuite(std::vector<std::string> arguments);
    static std::vector<FileSystemConfinement::Rule> confinementRules();
    static std::string profileDirectory();
    // Where documents to convert go: the suite reads nothing else of the data folder.
    static std::string temporaryDirectory();

private:
    OfficeInstance() = default;
    void startKept();
    // The kept instance writes its lock file once it answers other starts.
    void waitUntilKeptAnswers(Duration limit, const Cancelled& cancelled);

    std::mutex turn_;
    std::unique_ptr<ChildProcess> kept_;
    // Where the kept instance has its profile: tests move the data folder.
    std::string keptProfile_;
};

}  // namespace velora::platform::ui
