/*
 * Exercises the decoded array type on arrays made by decoding short JSON texts in mutable or
 * immutable form. Contents are compared through a copy into a plain array. The mutation counter
 * serves two purposes: it reads 0 for an immutable array, and a change in it tells an enumeration
 * that the array was altered.
 */
#include "formats/json/JDArray.h"

#include <gtest/gtest.h>

#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Exception.h"
#include "support/json/DecodedJson.h"
#include "support/foundation/ExpectRaise.h"

using namespace velora::formats::json;
using namespace velora::platform;
using namespace velora::testsupport;

namespace {

TEST(JDArrayTest, MutableArrayInsertsRemovesAndReplaces) {
    auto array = DecodedJson::mutableObject("[1,2,3,4,5]").objectAs<JDArray>();
    const auto before = array->mutations();
    array->insertObject(Value(0), 0);
    // Pins the growth step exactly, so a new growth rule has to change this number too.
    EXPECT_EQ(array->capacity(), 21u);
    // The array is now 0,1,2,3,4,5, so index 5 drops the 5 and index 1 below is the old 1.
    array->removeObjectAtIndex(5);
    array->replaceObjectAtIndex(1, Value("one"));
    EXPECT_EQ(array->mutableCopy(), Value(Array::make({0, "one", 2, 3, 4})));
    EXPECT_NE(array->mutations(), before);
    EXPECT_EQ(array->getObjects(1, 2), (std::vector<Value>{Value("one"), Value(2)}));
}

TEST(JDArrayTest, MisuseRaisesAndLeavesTheArrayUnchanged) {
    auto immutable = DecodedJson::immutableObject("[1]").objectAs<JDArray>();
    expectRaise([&] { immutable->insertObject(Value(2), 0); }, NSInternalInconsistencyException,
                "*** -[JDArray insertObject]: mutating method sent to immutable object");
    auto array = DecodedJson::mutableObject("[1]").objectAs<JDArray>();
    expectRaise([&] { array->insertObject(Value(), 0); }, NSInvalidArgumentException,
                "*** -[JDArray insertObject]: attempt to insert nil");
    // Inserting at the count appends, so for one element index 2 is the first bad one and the
    // message gives the bound as count + 1. Reading at index 1 already fails, with the count
    // itself as bound.
    expectRaise([&] { array->insertObject(Value(2), 2); }, NSRangeException,
                "*** -[JDArray insertObject]: index (2) beyond bounds (2)");
    expectRaise([&] { array->objectAtIndex(1); }, NSRangeException,
                "*** -[JDArray objectAtIndex]: index (1) beyond bounds (1)");
    // The arguments are a start and a length; the index reported is the end of the range, 0 + 2.
    expectRaise([&] { array->getObjects(0, 2); }, NSRangeException,
                "*** -[JDArray getObjects]: index (2) beyond bounds (1)");
    EXPECT_EQ(array->mutableCopy(), Value(Array::make({1})));
}

TEST(JDArrayTest, CopiesFollowMutability) {
    auto immutable = DecodedJson::immutableObject("[1]").objectAs<JDArray>();
    // An immutable array is its own copy: the same object comes back.
    EXPECT_EQ(JDArray::copy(immutable).objectAs<JDArray>(), immutable);
    auto array = DecodedJson::mutableObject("[1]").objectAs<JDArray>();
    Value copy = JDArray::copy(array);
    ASSERT_TRUE(copy.isArray());
    // Changing the source after the copy shows that the two no longer share their elements.
    array->insertObject(Value(2), 1);
    EXPECT_EQ(copy, Value(Array::make({1})));
}

TEST(JDArrayTest, FastEnumerationHandsOutBatchesAndTheChangeMarker) {
    auto array = DecodedJson::immutableObject("[1,2,3]").objectAs<JDArray>();
    // The state carries the position from call to call, so one state must serve the whole walk. A
    // result of 0 ends it, and slots past the returned count still hold the previous batch.
    JDFastEnumerationState state;
    Value buffer[2];
    EXPECT_EQ(array->countByEnumerating(state, buffer, 2), 2u);
    EXPECT_EQ(buffer[1], Value(2));
    EXPECT_EQ(*state.mutationsPtr, 0u);
    EXPECT_EQ(array->countByEnumerating(state, buffer, 2), 1u);
    EXPECT_EQ(buffer[0], Value(3));
    EXPECT_EQ(array->countByEnumerating(state, buffer, 2), 0u);
}

}  // namespace
