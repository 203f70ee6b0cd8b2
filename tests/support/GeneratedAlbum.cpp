/*
 * Builds a temporary pictures folder of generated photos once per photo count and returns that
 * same folder on later calls, moving the process-wide data directory only when it builds.
 */
#include "support/GeneratedAlbum.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/foundation/Paths.h"
#include "platform/stores/DeviceStorePaths.h"
#include "support/SamplePhotos.h"

namespace velora::testsupport {

const TempDirectory& generatedAlbumFolder(int photos) {
    static std::map<int, std::unique_ptr<TempDirectory>> folders;
    auto& folder = folders[photos];
    if (!folder) {
        folder = std::make_unique<TempDirectory>();
        platform::Paths::setDataDirectory(folder->path().string());
        const std::string pictures = platform::stores::DeviceStorePaths::picturesDirectory();
        for (int i = 0; i < photos; ++i) {
            char taken[32];
            // One second per photo: i = 3661 gives 2013:01:01 01:01:01. The day wraps after 28, so
            // it stays valid.
            std::snprintf(taken, sizeof taken, "2013:01:%02d %02d:%02d:%02d", 1 + i / 86400 % 28, i / 3600 % 24,
                          i / 60 % 60, i % 60);
            writePhoto(pictures + "/IMG_" + std::to_string(i) + ".JPG", taken);
        }
    }
    return *folder;
}

}  // namespace velora::testsupport
