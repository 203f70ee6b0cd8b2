#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Url.h"
#include "platform/ui/Forward.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// A picture that a page shows from a file address. A page reads pictures
// only from its own document's folder (when it came from a file) and from
// the data folder (Paths), so a document cannot have any other file read:
// the address, its links followed, must lie within one of them. The file is
// read and decoded on a worker thread, one picture at a time, and only when
// it is a regular file no longer than the limit (a FIFO, a device or a huge
// sparse file is never read). The picture, or none, reaches `done` on the
// run loop that started the read; after cancel() nothing does.
class WebPagePictureFile {
public:
    using Done = std::function<void(UIImageRef picture)>;

    // The file to read for the picture at `url` on the page at
    // `documentURL`; none when the page may not read it.
    static std::optional<std::string> readablePath(const Url& url, const Url& documentURL);
    static std::shared_ptr<WebPagePictureFile> start(std::string path, std::uint64_t maxBytes, Done done);
    void cancel() { done_ = nullptr; }

private:
    explicit WebPagePictureFile(Done done) : done_(std::move(done)) {}

    Done done_;
};

}  // namespace velora::platform::ui
