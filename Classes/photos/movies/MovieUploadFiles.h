#pragma once

#include <optional>
#include <string>

#include "Classes/Namespace.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace velora::app {

// The files of a picked movie waiting for its upload, in Documents: the
// copy <name>.mov and its thumbnail <name>.png. Any thread.
class MovieUploadFiles {
public:
    static constexpr const char* kMovieSuffix = ".mov";
    static constexpr const char* kThumbnailSuffix = ".png";
    static constexpr CGSize kThumbnailSize{88, 88};

    MovieUploadFiles() = delete;

    // A new upload file name whose movie and thumbnail do not exist yet:
    // names have one-second resolution, so a taken one gets "_1", "_2"…
    // and no copy appends to another. Both are entered as UploadCopies,
    // which go with their upload.
    static std::string takeName();
    static std::string inDocuments(const std::string& name);
    // The frame at one second, scaled down (never up) into 88 x 88 and
    // centred, as PNG; a movie without that frame gets no thumbnail.
    static void writeThumbnail(const Url& movie, const std::string& path);
    // The frame at one second scaled to cover the box, centred and cropped
    // to it, as PNG; a movie without that frame gets no thumbnail.
    static void writeFilledThumbnail(const Url& movie, const std::string& path, CGSize box);

private:
    static std::optional<Image> frameAtOneSecond(const Url& movie);
    static void writePng(const std::optional<Image>& picture, const std::string& path);
};

}  // namespace velora::app
