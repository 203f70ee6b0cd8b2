#pragma once

#include <optional>
#include <string>

#include "Classes/session/content/ContentModel.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The transfers the music and documents screens start from a row: a cloud
// file down into the screen's folder, a local file up through a copy in
// Documents. Main thread.
class DetailListTransfers {
public:
    DetailListTransfers() = delete;

    // Where a cloud item lands in `folder`; nothing for a name that cannot.
    static std::optional<std::string> downloadTarget(const ContentModel& item, const std::string& folder);
    static void download(const ContentModel& item, const std::string& target, int transferType);
    // The upload copy in Documents, named after `baseName`, the second and
    // `row`, with `suffix` when there is one, and "_1", "_2"... after that
    // when a copy made in the same second (which a queued task may still be
    // sending) holds the name. Nothing when no name can be made or the
    // write fails; no file is ever replaced. The copy is one of the
    // UploadCopies: it goes with its upload.
    static std::optional<std::string> writeUploadCopy(const Bytes& data, const std::string& baseName, int row,
                                                      const std::string& suffix);
    static void upload(const std::string& path, const std::string& name, const std::string& catalogID,
                       const std::string& suffix, int transferType);
};

}  // namespace velora::app
