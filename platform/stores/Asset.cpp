/*
 * Answers property queries about one catalog entry, found by its index, and takes the URL and type
 * identifier from the AssetRepresentation it makes for the same entry. The shared catalog keeps
 * the entry alive as long as the asset.
 */
#include "platform/stores/Asset.h"

#include <filesystem>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"
#include "platform/stores/ThumbnailCache.h"

namespace velora::platform::stores {

// The index is not checked here or later, so it must lie within the catalog's items.
Asset::Asset(std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog, std::size_t item)
    : catalog_(std::move(catalog)), item_(item) {}

Value Asset::valueForProperty(std::string_view property) const {
    const PhotoIndexFile::Entry& entry = catalog_->items[item_];
    AssetRepresentation representation = defaultRepresentation();
    // Whatever is not a video by its path is reported as a photo.
    if (property == kPropertyType)
        return PhotoLibraryFolder::kindOf(entry.path) == PhotoLibraryFolder::Kind::Video ? kTypeVideo : kTypePhoto;
    if (property == kPropertyDate) return Value(Date{entry.date});
    if (property == kPropertyAssetURL) return representation.url();
    // An asset has a single representation, so this dictionary and the array below hold one item
    // each.
    if (property == kPropertyURLs) return Value(Dict::make({{representation.UTI(), representation.url()}}));
    if (property == kPropertyRepresentations) return Value(Array::make({representation.UTI()}));
    if (property == kPropertyOrientation) return 0;
    return Value();
}

std::shared_ptr<LibraryImage> Asset::thumbnail() const {
    const PhotoIndexFile::Entry& entry = catalog_->items[item_];
    if (PhotoLibraryFolder::kindOf(entry.path) != PhotoLibraryFolder::Kind::Photo) return nullptr;
    // Entry paths are relative to the catalog's folder.
    return ThumbnailCache::shared().thumbnailOf((std::filesystem::path(catalog_->folder) / entry.path).string());
}

std::string Asset::description() const {
    return format("ALAsset - Type:%s, URLs:%s", valueForProperty(kPropertyType).string(),
                  defaultRepresentation().url());
}

}  // namespace velora::platform::stores
