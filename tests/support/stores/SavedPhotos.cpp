/*
 * Turns the library's callback listing into a plain vector by running the main run loop until the
 * listing reports its end or an error, for ten seconds at most.
 */
#include "support/stores/SavedPhotos.h"

#include <chrono>

#include "platform/foundation/RunLoop.h"

namespace velora::testsupport {

using namespace velora::platform::stores;

std::vector<AssetRef> savedPhotos() {
    std::vector<AssetRef> photos;
    bool listed = false;
    AssetsLibrary().enumerateGroupsWithTypes(
        AssetsGroup::kTypeSavedPhotos,
        [&](const AssetsGroupRef& group, bool&) {
            // A null group marks the end of the listing, not an album.
            if (!group) {
                listed = true;
                return;
            }
            group->enumerateAssets([&](const AssetRef& asset, std::size_t, bool&) {
                // The asset callback can also get a null, which is not a photo.
                if (asset) photos.push_back(asset);
            });
        },
        [&](const ErrorRef&) { listed = true; });
    if (!RunLoop::main().runUntil([&] { return listed; }, std::chrono::seconds(10))) return {};
    return photos;
}

}  // namespace velora::testsupport
