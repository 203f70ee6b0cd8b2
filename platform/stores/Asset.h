#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/stores/Forward.h"
#include "platform/stores/AssetRepresentation.h"
#include "platform/stores/LibraryImage.h"
#include "platform/stores/PhotoLibraryFolder.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {


// One photo or video of the photo library, as the catalog it was listed
// from knew it. Immutable; usable on any thread.
class Asset : public Object {
public:
    static constexpr const char* kPropertyType = "ALAssetPropertyType";
    static constexpr const char* kTypePhoto = "ALAssetTypePhoto";
    static constexpr const char* kTypeVideo = "ALAssetTypeVideo";
    static constexpr const char* kPropertyDate = "ALAssetPropertyDate";
    static constexpr const char* kPropertyAssetURL = "ALAssetPropertyAssetURL";
    static constexpr const char* kPropertyURLs = "ALAssetPropertyURLs";
    static constexpr const char* kPropertyRepresentations = "ALAssetPropertyRepresentations";
    static constexpr const char* kPropertyOrientation = "ALAssetPropertyOrientation";

    Asset(std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog, std::size_t item);

    // The type, the date taken, the URL text, {type identifier: URL text},
    // [type identifier] and the orientation (0, up); nil for other names.
    Value valueForProperty(std::string_view property) const;
    AssetRepresentation defaultRepresentation() const { return {catalog_, item_}; }
    // Null for a video.
    std::shared_ptr<LibraryImage> thumbnail() const;

    std::string description() const override;

private:
    std::shared_ptr<const PhotoLibraryFolder::Catalog> catalog_;
    std::size_t item_;
};

}  // namespace velora::platform::stores
