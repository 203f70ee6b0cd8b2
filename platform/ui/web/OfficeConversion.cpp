#include "platform/ui/web/OfficeConversion.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/Namespace.h"
#include "platform/ui/web/OfficeInstance.h"
#include "platform/ui/web/OfficePackage.h"

namespace velora::platform::ui {

namespace {

bool isPlainExtension(const std::string& extension) {
    return !extension.empty() && extension.size() <= 8 &&
           std::all_of(extension.begin(), extension.end(), [](unsigned char c) { return std::isalnum(c); });
}

}  // namespace

std::shared_ptr<OfficeConversion> OfficeConversion::start(Bytes document, const std::string& extension,
                                                          Duration limit, Done done) {
    std::shared_ptr<OfficeConversion> conversion(new OfficeConversion(std::move(done), RunLoop::current()));
    conversion->self_ = conversion;
    // The thread holds no reference: the conversion joins it when it goes.
    OfficeConversion* raw = conversion.get();
    conversion->thread_ = std::thread([raw, document = std::move(document), extension, limit] {
        raw->report(raw->convert(document, extension, limit));
    });
    return conversion;
}

OfficeConversion::~OfficeConversion() {
    cancel();
    if (thread_.joinable()) thread_.join();
}

void OfficeConversion::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (running_) running_->kill();
}

std::string OfficeConversion::cacheDirectory() { return Paths::cachesDirectory() + "/ConvertedDocuments"; }

std::optional<Bytes> OfficeConversion::convert(const Bytes& document, const std::string& extension, Duration limit) {
    const FileManager& files = FileManager::defaultManager();
    const std::string cached =
        cacheDirectory() + "/" + crypto::Hex::encode(crypto::Digest::sha256(document), crypto::Hex::Case::Lower) + ".pdf";
    if (auto pdf = files.contentsAtPath(cached); pdf && !pdf->empty()) return pdf;
    const std::optional<Bytes> packaged = OfficePackage::withoutExternalLinks(document);
    if (!packaged) return std::nullopt;

    std::string folder = Paths::temporaryDirectory() + "/convert-XXXXXX";
    if (!mkdtemp(folder.data())) return std::nullopt;
    const std::string input = folder + "/document" + (isPlainExtension(extension) ? "." + extension : "");
    std::optional<Bytes> pdf;
    if (files.writeAtomically(input, *packaged)) pdf = runConverter(folder, input, limit);
    files.removeItem(folder);
    if (pdf && !pdf->empty()) {
        files.createDirectory(cacheDirectory(), true);
        files.writeAtomically(cached, *pdf);
        return pdf;
    }
    return std::nullopt;
}

std::optional<Bytes> OfficeConversion::runConverter(const std::string& folder, const std::string& input,
                                                    Duration limit) {
    OfficeInstance& office = OfficeInstance::shared();
    const auto turn = office.takeTurn(limit, [this] { return isCancelled(); });
    if (!turn.owns_lock()) return std::nullopt;
    const std::vector<std::string> arguments = {
        "--headless", "--norestore", "--nolockcheck", "--nodefault", office.userInstallationArgument(),
        "--convert-to", "pdf", "--outdir", folder + "/out", input,
    };
    std::unique_ptr<ChildProcess> converter;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return std::nullopt;
        converter = ChildProcess::start(OfficeInstance::kProgram, arguments);
        if (!converter) return std::nullopt;
        running_ = converter.get();
    }
    const ChildProcess::Result result = converter->wait(limit);
    {
        std::lock_guard lock(mutex_);
        running_ = nullptr;
    }
    office.endTurn(result.outcome == ChildProcess::Outcome::TimedOut);
    if (result.outcome != ChildProcess::Outcome::Exited || result.exitStatus != 0) return std::nullopt;
    return FileManager::defaultManager().contentsAtPath(folder + "/out/document.pdf");
}

bool OfficeConversion::isCancelled() {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void OfficeConversion::report(std::optional<Bytes> pdf) {
    runLoop_.post([weak = self_, pdf = std::move(pdf)]() mutable {
        auto conversion = weak.lock();
        if (!conversion) return;
        {
            std::lock_guard lock(conversion->mutex_);
            if (conversion->cancelled_) return;
        }
        conversion->done_(std::move(pdf));
    });
}

}  // namespace velora::platform::ui
