#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A picture as a parameter of a microblog request, so that it can travel in
// a parameter dictionary beside texts and bytes. Immutable; any thread.
class MicroblogPicture : public Object {
public:
    explicit MicroblogPicture(platform::graphics::Image image) : image_(std::move(image)) {}
    static Value value(platform::graphics::Image image) { return Value(std::make_shared<MicroblogPicture>(image)); }

    const platform::graphics::Image& image() const { return image_; }
    // Nullopt when the picture cannot be encoded.
    std::optional<Bytes> pngRepresentation() const;
    std::string description() const override;

private:
    platform::graphics::Image image_;
};

}  // namespace velora::app
