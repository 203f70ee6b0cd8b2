// The photo texts the automatic backup reads from the library on any input:
// a metadata time ("year:month:day hour:minute:second") and an asset
// address's extension, which names the photo's sync files.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/session/backup/BackupPhotoFiles.h"
#include "Classes/session/backup/ImageSynUploadOperation.h"

using namespace velora::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ImageSynUploadOperation::fomatTimeString(text);
    for (char c : BackupPhotoFiles::extensionOf(text)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) std::abort();
    }
    return 0;
}
