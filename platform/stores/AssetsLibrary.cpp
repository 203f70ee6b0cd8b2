/*
 * Lists groups and saves photos and videos over one PhotoLibraryFolder, answering through the main
 * run loop. A write checks access and the kind of data, hands the bytes or the file to the folder,
 * and ends in finishWrite, which turns the new path into an asset URL. The writing itself runs on
 * the calling thread; only the completion is posted. The access status is a single atomic value
 * shared by all libraries of the process.
 */
#include "platform/stores/AssetsLibrary.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/foundation/RunLoop.h"
#include "platform/stores/AssetRepresentation.h"
#include "platform/stores/ExifMetadata.h"
#include "platform/stores/ImageHeader.h"
#include "platform/stores/JpegExifWriter.h"

namespace velora::platform::stores {

namespace {

std::atomic<AssetsLibrary::AuthorizationStatus> gLibraryAuthorization{AssetsLibrary::AuthorizationStatus::Authorized};

ErrorRef libraryError(int code, const char* reason) { return Error::make(AssetsLibrary::kErrorDomain, code, reason); }

bool authorized() { return AssetsLibrary::authorizationStatus() == AssetsLibrary::AuthorizationStatus::Authorized; }

// The date the metadata gives a photo, else now.
std::string dateFor(const DictRef& metadata) {
    if (metadata) {
        // The original date is tried first. A text that secondsOf cannot read is passed over, so
        // "2021-06-05" under {Exif} leads on to the {TIFF} date, and then to the current time.
        for (const auto& [section, key] :
             {std::pair{ExifMetadata::kExifDictionary, ExifMetadata::kDateTimeOriginalKey},
              std::pair{ExifMetadata::kTIFFDictionary, ExifMetadata::kDateTimeKey}}) {
            Value date = metadata->get(section)[key];
            if (date.isString() && ExifMetadata::secondsOf(date.string())) return date.string();
        }
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return ExifMetadata::textOf(std::chrono::duration<double>(now).count());
}

const char* extensionOf(ImageHeader::Format format) {
    switch (format) {
        case ImageHeader::Format::Jpeg:
            return "JPG";
        case ImageHeader::Format::Png:
            return "PNG";
        case ImageHeader::Format::Gif:
            return "GIF";
        default:
            // Null tells the caller that the format cannot be stored, which it reports as
            // kWriteInvalidDataError.
            return nullptr;
    }
}

}  // namespace

AssetsLibrary::AuthorizationStatus AssetsLibrary::authorizationStatus() { return gLibraryAuthorization; }

void AssetsLibrary::setAuthorizationStatus(AuthorizationStatus status) { gLibraryAuthorization = status; }

AssetsLibrary::AssetsLibrary() : AssetsLibrary(PhotoLibraryFolder::shared()) {}

AssetsLibrary::AssetsLibrary(std::shared_ptr<PhotoLibraryFolder> folder) : folder_(std::move(folder)) {
    // Libraries made with the default constructor use the shared folder, so startWatching has to
    // bear repeated calls on one folder.
    folder_->startWatching();
}

void AssetsLibrary::enumerateGroupsWithTypes(std::uint32_t types, GroupBlock block, FailureBlock failure) const {
    if (!authorized()) {
        // Even a refusal is posted, so a caller on the main loop gets it after this method has
        // returned, as with a listing.
        RunLoop::main().post([failure] {
            if (failure) failure(libraryError(kAccessUserDeniedError, "User denied access"));
        });
        return;
    }
    // Captures the folder instead of this, so the library may be destroyed before the loop gets
    // here. Access was checked at the call and is not checked again.
    RunLoop::main().post([folder = folder_, types, block] {
        auto catalog = folder->catalog();
        std::vector<std::string> albums;
        // The types are bits: 18 (16 + 2) lists the saved photos, under their empty name, and then
        // the albums. A mask with neither bit yields just the closing null.
        if (types & AssetsGroup::kTypeSavedPhotos) albums.push_back("");
        if (types & AssetsGroup::kTypeAlbum) albums.insert(albums.end(), catalog->albums.begin(), catalog->albums.end());
        bool stop = false;
        for (const std::string& album : albums) {
            block(std::make_shared<AssetsGroup>(catalog, album), stop);
            // Stopping also leaves out the closing null, as in AssetsGroup::enumerateAssets.
            if (stop) return;
        }
        block(nullptr, stop);
    });
}

void AssetsLibrary::finishWrite(const std::optional<std::string>& path, ErrorRef error,
                                WriteCompletion completion) const {
    std::string url;
    if (path) {
        // An asset's URL is made from a catalog and an item number, so the new path is first
        // looked up in the catalog. Without a path the URL stays empty.
        auto catalog = folder_->catalog();
        for (std::size_t i = 0; i < catalog->items.size(); ++i)
            if (catalog->items[i].path == *path) url = AssetRepresentation(catalog, i).url();
    }
    // The URL and error are copied into the task, which therefore needs nothing of this library
    // when it runs.
    if (completion) RunLoop::main().post([completion, url, error] { completion(url, error); });
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(const std::shared_ptr<LibraryImage>& image, const DictRef& metadata,
                                                 WriteCompletion completion) const {
    // Comes before the access check, so a null image answers kWriteInvalidDataError even when
    // access is refused.
    if (!image) {
        finishWrite(std::nullopt, libraryError(kWriteInvalidDataError, "Invalid data"), std::move(completion));
        return;
    }
    writeImageDataToSavedPhotosAlbum(image->data(), metadata, std::move(completion));
}

void AssetsLibrary::writeImageDataToSavedPhotosAlbum(const Bytes& data, const DictRef& metadata,
                                                     WriteCompletion completion) const {
    if (!authorized()) {
        finishWrite(std::nullopt, libraryError(kAccessUserDeniedError, "User denied access"), std::move(completion));
        return;
    }
    // The format is read from the bytes themselves and decides the extension of the stored file.
    ImageHeader::Format format = ImageHeader::read(data).format;
    const char* extension = extensionOf(format);
    if (!extension) {
        finishWrite(std::nullopt, libraryError(kWriteInvalidDataError, "Invalid data"), std::move(completion));
        return;
    }
    // Only a JPEG gets a date block; PNG and GIF bytes are stored as given. When this stays empty,
    // the original data is saved.
    std::optional<Bytes> stamped;
    if (format == ImageHeader::Format::Jpeg)
        stamped = JpegExifWriter::withExif(data, ExifMetadata::blockWithDate(dateFor(metadata)));
    ErrorRef reason;
    auto path = folder_->addData(stamped ? *stamped : data, extension, &reason);
    finishWrite(path, path ? nullptr : libraryError(kWriteFailedError, "Write failed"), std::move(completion));
}

bool AssetsLibrary::videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& path) const {
    return PhotoLibraryFolder::kindOf(path) == PhotoLibraryFolder::Kind::Video && ::access(path.c_str(), R_OK) == 0;
}

void AssetsLibrary::writeVideoAtPathToSavedPhotosAlbum(const std::string& path, WriteCompletion completion) const {
    if (!authorized()) {
        finishWrite(std::nullopt, libraryError(kAccessUserDeniedError, "User denied access"), std::move(completion));
        return;
    }
    // A missing or unreadable file ends here as incompatible data, which leaves kWriteFailedError
    // for a copy that did not succeed.
    if (!videoAtPathIsCompatibleWithSavedPhotosAlbum(path)) {
        finishWrite(std::nullopt, libraryError(kWriteIncompatibleDataError, "Incompatible data"),
                    std::move(completion));
        return;
    }
    auto placed = folder_->addCopy(path, PhotoLibraryFolder::extensionOf(path));
    finishWrite(placed, placed ? nullptr : libraryError(kWriteFailedError, "Write failed"), std::move(completion));
}

}  // namespace velora::platform::stores
