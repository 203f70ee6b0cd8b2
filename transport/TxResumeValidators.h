#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The validators ("ETag", "Last-Modified") of the reply a partial download
// file was started from, kept in a small file beside it, so that a resume
// asks for the rest of that same version only ("If-Range": a server whose
// file changed answers with the whole new file) and a reply of another
// version is never appended to it. Owned by one download file, on its
// request's network thread.
class TxResumeValidators {
public:
    // Reads those kept for `partialFile`; none when nothing is kept.
    void load(const std::string& partialFile);
    // Keeps those of `replyHeaders` for `partialFile`, replacing any kept
    // before (a reply without validators leaves none).
    void keep(const std::string& partialFile, const DictRef& replyHeaders);
    // Forgets those kept for `partialFile`.
    void remove(const std::string& partialFile);

    // A strong ETag, else the Last-Modified date; nullopt without either.
    std::optional<std::string> ifRangeValue() const;
    // False when a validator both sides have differs.
    bool sameVersion(const DictRef& replyHeaders) const;

private:
    std::optional<std::string> etag_;
    std::optional<std::string> lastModified_;

    static std::string sideFilePath(const std::string& partialFile);
};

}  // namespace velora::transport
