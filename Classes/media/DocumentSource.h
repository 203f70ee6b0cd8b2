#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/URLRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Where the document viewer's document comes from: a file path or a remote
// address. Text documents are read here and decoded with the Chinese
// encodings tried first, to be shown as plain text; every other document is
// handed to the web view as a request. A remote address is loaded only over http(s), so a server
// cannot make the viewer open a local file. Main thread.
class DocumentSource {
public:
    // A longer text would hold the window for seconds while the page is
    // read and laid out: only its beginning is shown, under a notice.
    static constexpr std::size_t kLargestText = 2 << 20;
    static constexpr const char* kCutTextNoticeFormat = "文档较大，这里只显示前 %@ MB。\n";

    DocumentSource() = delete;

    // A document counts as text when its name's last extension is "txt"
    // or "TXT" (those two forms only).
    static bool isText(const std::string& name);
    // The text of the document, or nullopt when it cannot be read, is
    // valid in none of the encodings tried (UTF-8, then GB18030 and the
    // rest) or plainly begins as another kind of document (a PDF, a
    // picture). A remote text is fetched once. Of a document longer than
    // kLargestText only that much is read, and the notice comes first.
    static std::optional<std::string> readText(const std::string& docURL, bool isLocalFile);
    // What the web view loads: the file's URL, or the address with its
    // blanks and non-ASCII characters escaped; nullopt for an address that
    // is not http(s).
    static std::optional<URLRequest> loadRequest(const std::string& docURL, bool isLocalFile);
    static bool isWebAddress(const std::string& docURL);

    // The web view's http loads go through the on-disk document cache while
    // registered (process-wide).
    static void registerCachingProtocol();
    static void unregisterCachingProtocol();
};

}  // namespace velora::app
