#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/foundation/ChildProcess.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/web/OfficeFormat.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// Converts a Word, Excel, PowerPoint or RTF document to PDF with LibreOffice
// ("soffice"), run as a child process on a thread of this conversion's, which
// hands the document to the instance kept for the program's conversions,
// started for the first one (OfficeInstance). The converter gets what the
// document's package holds, without its links to files outside it
// (OfficePackage), read with the import filter of its format alone
// (OfficeFormat). A converter that takes longer than the limit, its wait for
// the kept instance included, is killed, and so is one still running when the
// conversion is cancelled or goes. The PDF is kept under Caches by the
// document's SHA-256, so a document converted once opens without LibreOffice.
// The outcome (no PDF when the document could not be converted, and whether
// it took too long) reaches `done` on the run loop that started the
// conversion; after cancel() nothing does.
class OfficeConversion {
public:
    struct Outcome {
        std::optional<Bytes> pdf;
        // The converter was stopped at the limit.
        bool timedOut = false;
    };
    using Done = std::function<void(Outcome outcome)>;

    // The document is read as `format` only: bytes of another kind are not converted.
    static std::shared_ptr<OfficeConversion> start(Bytes document, OfficeFormat format, Duration limit, Done done);
    ~OfficeConversion();
    OfficeConversion(const OfficeConversion&) = delete;
    OfficeConversion& operator=(const OfficeConversion&) = delete;

    void cancel();
    // Where converted documents are kept.
    static std::string cacheDirectory();

private:
    OfficeConversion(Done done, RunLoop& runLoop) : done_(std::move(done)), runLoop_(runLoop) {}

    Outcome convert(const Bytes& document, const OfficeFormat& format, Duration limit);
    Outcome runConverter(const std::string& folder, const std::string& input, const OfficeFormat& format,
                         Duration limit);
    void report(Outcome outcome);
    bool isCancelled();

    Done done_;
    RunLoop& runLoop_;
    std::weak_ptr<OfficeConversion> self_;
    std::thread thread_;
    std::mutex mutex_;
    bool cancelled_ = false;
    // The converter while it runs.
    ChildProcess* running_ = nullptr;
};

}  // namespace velora::platform::ui
