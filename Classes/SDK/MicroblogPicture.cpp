/*
 * Encodes the held image as PNG anew on each call, and describes it by its pixel size alone, as in
 * "<MicroblogPicture 640 x 480>".
 */
#include "Classes/SDK/MicroblogPicture.h"

#include "platform/foundation/Format.h"
#include "platform/graphics/PngCodec.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::optional<Bytes> MicroblogPicture::pngRepresentation() const { return graphics::PngCodec::encode(image_); }

std::string MicroblogPicture::description() const {
    return format("<MicroblogPicture %d x %d>", image_.pixelWidth(), image_.pixelHeight());
}

}  // namespace velora::app
