/*
 * Decides which file a page's picture may come from, then reads and decodes it away from the run
 * loop. A caller passes the path from readablePath to start and keeps the returned object for as
 * long as it wants the picture. The work goes to a serial queue and its result is posted back to
 * the starting loop.
 */
#include "platform/ui/web/WebPagePictureFile.h"

#include <filesystem>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

namespace fs = std::filesystem;

// One at a time: a page of many large pictures does not take every worker.
DispatchQueue& pictureQueue() {
    static const DispatchQueueRef queue = DispatchQueue::makeSerial("WebPagePictures");
    return *queue;
}

// A folder's real path, or none when it cannot be resolved.
std::optional<fs::path> resolved(const fs::path& path) {
    // With an error code, a missing file gives none instead of throwing.
    std::error_code error;
    fs::path real = fs::canonical(path, error);
    if (error) return std::nullopt;
    return real;
}

}  // namespace

std::optional<std::string> WebPagePictureFile::readablePath(const Url& url, const Url& documentURL) {
    const std::optional<std::string> path = url.filePath();
    if (!path) return std::nullopt;
    // Picture and folders are compared as real paths, so neither ".." nor a link can make an
    // outside file look inside. The resolved path is also what the caller gets.
    const std::optional<fs::path> picture = resolved(*path);
    if (!picture) return std::nullopt;
    std::vector<fs::path> folders{Paths::dataDirectory()};
    if (const std::optional<std::string> document = documentURL.filePath()) folders.push_back(fs::path(*document).parent_path());
    for (const fs::path& folder : folders) {
        const std::optional<fs::path> root = resolved(folder);
        if (root && FileManager::isInside(root->string(), picture->string())) return picture->string();
    }
    return std::nullopt;
}

std::shared_ptr<WebPagePictureFile> WebPagePictureFile::start(std::string path, std::uint64_t maxBytes, Done done) {
    std::shared_ptr<WebPagePictureFile> read(new WebPagePictureFile(std::move(done)));
    // The job holds only a weak reference, so dropping the returned object silences the read just
    // as cancel() does; the reading itself still runs.
    std::weak_ptr<WebPagePictureFile> weak = read;
    RunLoop& loop = RunLoop::current();
    pictureQueue().async([weak, &loop, path = std::move(path), maxBytes] {
        const std::optional<Bytes> bytes = FileManager::defaultManager().contentsOfRegularFile(path, maxBytes);
        UIImageRef picture = bytes ? UIImage::imageWithData(*bytes) : nullptr;
        loop.post([weak, picture = std::move(picture)] {
            auto waiting = weak.lock();
            if (waiting && waiting->done_) waiting->done_(picture);
        });
    });
    return read;
}

}  // namespace velora::platform::ui
