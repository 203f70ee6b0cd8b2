/*
 * Answers a group's properties, count, poster and assets by walking one shared catalog and testing
 * its entries against the album and the filter. Nothing is cached, so the count and an enumeration
 * agree only while the filter stays the same between them.
 */
#include "platform/stores/AssetsGroup.h"

#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"

namespace velora::platform::stores {

AssetsGroup::AssetsGroup(std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog, std::string album)
    : catalog_(std::move(catalog)), album_(std::move(album)) {}

bool AssetsGroup::passes(const PhotoIndexFile::Entry& entry) const {
    if (PhotoLibraryFolder::albumOf(entry.path) != album_) return false;
    PhotoLibraryFolder::Kind kind = PhotoLibraryFolder::kindOf(entry.path);
    if (filter_ == Filter::AllPhotos) return kind == PhotoLibraryFolder::Kind::Photo;
    if (filter_ == Filter::AllVideos) return kind == PhotoLibraryFolder::Kind::Video;
    return true;
}

Value AssetsGroup::valueForProperty(std::string_view property) const {
    // SHA-1 gives 40 hex digits, of which the first 32 are kept. The id hangs on the album name
    // alone, so the same name gives the same id in every run.
    std::string id = Hex::encode(Digest::sha1(Digest::bytesOf("group:" + album_)), Hex::Case::Upper).substr(0, 32);
    if (property == kPropertyName) return album_.empty() ? std::string(kSavedPhotosName) : album_;
    if (property == kPropertyType) return static_cast<long long>(album_.empty() ? kTypeSavedPhotos : kTypeAlbum);
    if (property == kPropertyPersistentID) return id;
    if (property == kPropertyURL) return "assets-library://group/?id=" + id;
    return Value();
}

std::size_t AssetsGroup::numberOfAssets() const {
    std::size_t count = 0;
    for (const auto& entry : catalog_->items)
        if (passes(entry)) ++count;
    return count;
}

std::shared_ptr<LibraryImage> AssetsGroup::posterImage() const {
    // Testing before the decrement visits 2, 1, 0 for three items, and nothing for an empty
    // catalog.
    for (std::size_t i = catalog_->items.size(); i-- > 0;)
        if (passes(catalog_->items[i]))
            if (auto thumbnail = Asset(catalog_, i).thumbnail()) return thumbnail;
    return nullptr;
}

void AssetsGroup::enumerateAssets(const AssetBlock& block) const {
    bool stop = false;
    std::size_t index = 0;
    for (std::size_t i = 0; i < catalog_->items.size() && !stop; ++i) {
        if (!passes(catalog_->items[i])) continue;
        // The index counts passing assets, not catalog places: if items 0 and 2 pass, the block
        // sees 0 and 1.
        block(std::make_shared<Asset>(catalog_, i), index++, stop);
    }
    if (!stop) block(nullptr, kNotFound, stop);
}

}  // namespace velora::platform::stores
