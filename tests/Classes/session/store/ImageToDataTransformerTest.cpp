/*
 * Turns pictures into PNG bytes and back through ImageToDataTransformer, checking the size after a
 * round trip and that unusable bytes give no picture.
 */
#include "Classes/session/store/ImageToDataTransformer.h"

#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"

using namespace velora::app;

namespace {

TEST(ImageToDataTransformerTest, APictureBecomesPngDataAndComesBack) {
    ImageToDataTransformer transformer;
    const auto data = transformer.transformedValue(graphics::Image(graphics::Bitmap::create(4, 3)));
    ASSERT_TRUE(data);
    // A PNG file opens with an 8-byte signature whose second byte is the letter P, so index 1
    // tells the format.
    ASSERT_GT(data->size(), 8u);
    EXPECT_EQ((*data)[1], 'P');
    const auto back = transformer.reverseTransformedValue(*data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size().width, 4);
    EXPECT_EQ(back->size().height, 3);
    EXPECT_TRUE(ImageToDataTransformer::allowsReverseTransformation());
    EXPECT_EQ(ImageToDataTransformer::transformedValueClass(), Value::Type::Data);
}

TEST(ImageToDataTransformerTest, DataThatIsNoPngGivesNoPicture) {
    ImageToDataTransformer transformer;
    const auto png = transformer.transformedValue(graphics::Image(graphics::Bitmap::create(2, 2)));
    ASSERT_TRUE(png);
    // Starts with the real signature, so it is refused for what is absent later on, not for its
    // first bytes.
    const Bytes truncated(png->begin(), png->begin() + static_cast<long>(png->size() / 2));
    for (const Bytes& data : {Bytes{}, Bytes{'G', 'I', 'F', '8'}, truncated})
        EXPECT_FALSE(transformer.reverseTransformedValue(data)) << data.size() << " bytes";
}

}  // namespace
