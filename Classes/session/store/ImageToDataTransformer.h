#pragma once

#include <optional>

#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Turns a picture into PNG data and back, as a stored attribute would keep
// it. Stateless; any thread.
class ImageToDataTransformer {
public:
    static bool allowsReverseTransformation() { return true; }
    // The class of transformed values: data.
    static Value::Type transformedValueClass() { return Value::Type::Data; }

    // Nothing when the picture cannot be encoded.
    std::optional<Bytes> transformedValue(const graphics::Image& image) const;
    // Nothing for data that is no PNG picture within the decoder's limits.
    std::optional<graphics::Image> reverseTransformedValue(const Bytes& data) const;
};

}  // namespace velora::app
