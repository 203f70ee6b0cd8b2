#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/stores/AssetsGroup.h"
#include "platform/stores/LibraryImage.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The device's photo library as the platform offers it: groups of assets
// read from the library folder, and writes of new photos and videos into the
// saved photos. Group listings and write completions arrive later on the
// main run loop, as the platform's do; the library posts
// PhotoLibraryFolder::kChangedNotification when files come or go. Access can
// be refused process-wide (authorizationStatus), as a user may. Make and use
// on any thread.
class AssetsLibrary {
public:
    enum class AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
    static constexpr const char* kErrorDomain = "ALAssetsLibraryErrorDomain";
    static constexpr int kWriteFailedError = -3300;
    static constexpr int kWriteInvalidDataError = -3302;
    static constexpr int kWriteIncompatibleDataError = -3303;
    static constexpr int kDataUnavailableError = -3310;
    static constexpr int kAccessUserDeniedError = -3311;

    using GroupBlock = std::function<void(const AssetsGroupRef& group, bool& stop)>;
    using FailureBlock = std::function<void(const ErrorRef& error)>;
    // The new asset's URL text, or an error.
    using WriteCompletion = std::function<void(const std::string& assetURL, const ErrorRef& error)>;

    // Authorized until set otherwise.
    static AuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(AuthorizationStatus status);

    // The library of DeviceStorePaths.
    AssetsLibrary();
    explicit AssetsLibrary(std::shared_ptr<PhotoLibraryFolder> folder);

    // Each group whose type is among `types` (the saved photos, then the
    // albums by name), then once null; the failure instead when access is
    // refused.
    void enumerateGroupsWithTypes(std::uint32_t types, GroupBlock block, FailureBlock failure) const;

    // Saves a photo stamped with the time it is saved, or with the date of
    // the given metadata ({Exif} DateTimeOriginal, else {TIFF} DateTime) when
    // it has one. A null image fails with kWriteInvalidDataError.
    void writeImageToSavedPhotosAlbum(const std::shared_ptr<LibraryImage>& image, const DictRef& metadata,
                                      WriteCompletion completion) const;
    void writeImageDataToSavedPhotosAlbum(const Bytes& data, const DictRef& metadata,
                                          WriteCompletion completion) const;
    // A readable MOV, MP4 or M4V file.
    bool videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& path) const;
    void writeVideoAtPathToSavedPhotosAlbum(const std::string& path, WriteCompletion completion) const;

private:
    std::shared_ptr<PhotoLibraryFolder> folder_;

    void finishWrite(const std::optional<std::string>& path, ErrorRef error, WriteCompletion completion) const;
};

}  // namespace velora::platform::stores
