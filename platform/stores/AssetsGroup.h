#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/stores/Forward.h"
#include "platform/stores/Asset.h"
#include "platform/stores/LibraryImage.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {


// One group of the photo library (the saved photos, or an album) as the
// catalog it was listed from knew it, with an assets filter (all assets
// until set). Enumeration is synchronous, on the calling thread, oldest
// first. A group belongs to one thread at a time (its filter is state).
class AssetsGroup : public Object {
public:
    enum Type : std::uint32_t {
        kTypeLibrary = 1,
        kTypeAlbum = 2,
        kTypeEvent = 4,
        kTypeFaces = 8,
        kTypeSavedPhotos = 16,
        kTypePhotoStream = 32,
        kTypeAll = 0xFFFFFFFF,
    };
    enum class Filter { AllAssets, AllPhotos, AllVideos };
    static constexpr const char* kPropertyName = "ALAssetsGroupPropertyName";
    static constexpr const char* kPropertyType = "ALAssetsGroupPropertyType";
    static constexpr const char* kPropertyPersistentID = "ALAssetsGroupPropertyPersistentID";
    static constexpr const char* kPropertyURL = "ALAssetsGroupPropertyURL";
    static constexpr const char* kSavedPhotosName = "存储的照片";
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    using AssetBlock = std::function<void(const AssetRef& asset, std::size_t index, bool& stop)>;

    // An empty album name stands for the saved photos.
    AssetsGroup(std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog, std::string album);

    void setAssetsFilter(Filter filter) { filter_ = filter; }
    // Name, type (a number), persistent id and URL text; nil for other names.
    Value valueForProperty(std::string_view property) const;
    std::size_t numberOfAssets() const;
    // The thumbnail of the newest asset that has one; null when none has.
    std::shared_ptr<LibraryImage> posterImage() const;
    // Calls the block with each asset that passes the filter and its index,
    // until it sets `stop`; then, unless stopped, once more with null and
    // kNotFound.
    void enumerateAssets(const AssetBlock& block) const;

private:
    std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog_;
    std::string album_;
    Filter filter_ = Filter::AllAssets;

    bool passes(const PhotoIndexFile::Entry& entry) const;
};

}  // namespace velora::platform::stores
