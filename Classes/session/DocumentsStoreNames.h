#pragma once

#include <string_view>

#include "Classes/Namespace.h"

namespace velora::app {

// The names the program's own stores take in Documents. Per user: the
// transfer archives ("%@.uploader", "%@.downloader"), the photo list and the
// contact-sync log ("%@a.out", "%@.out"), the photo folders ("%@syncDir"
// and its two thumbnail folders) and the file manager's thumbnails. Once:
// the play list and the statistics archive (".out" too), the object store
// and its log files, the crash log, the log folder, the folders of music,
// documents and other files, the share kit's delegate, the Tencent client's
// folder and the contacts' icons and file list. Also what an atomic write
// or a set-aside store leaves ("." first, ".damaged" last). A name from
// outside that is one of these must not name a file or folder of Documents.
// Stateless; any thread.
class DocumentsStoreNames {
public:
    static bool isStoreName(std::string_view name);
};

}  // namespace velora::app
