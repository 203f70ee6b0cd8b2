/*
 * Keeps the elements in a run of constructed places, first in the arena and, after the first
 * growth, in a heap array of its own. The mutation counter doubles as the mutability flag: 0 means
 * immutable, and each change of a mutable array moves it on. Every mutating method runs all its
 * checks before it touches an element, so a refused call leaves the array as it was.
 */
#include "formats/json/JDArray.h"

#include <algorithm>
#include <memory>

#include "platform/foundation/Array.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "formats/json/JDTeardown.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {
const char* const kClassName = "JDArray";
const char* const kMutatingImmutable = "*** -[%@ %@]: mutating method sent to immutable object";
const char* const kInsertNil = "*** -[%@ %@]: attempt to insert nil";
const char* const kBeyondBounds = "*** -[%@ %@]: index (%u) beyond bounds (%u)";
const char* const kInsertBeyondBounds = "*** -[%@ %@]: index (%u) beyond bounds (%lu)";
const std::size_t kGrowth = 16;
}  // namespace

JDArray::JDArray(CreationKey, std::span<Value> objects, bool isMutable, JDArena& arena)
    : objects_(static_cast<Value*>(arena.allocate(objects.size() * sizeof(Value), alignof(Value)))),
      count_(static_cast<std::uint32_t>(objects.size())),
      capacity_(count_),
      mutations_(isMutable ? 1 : 0) {
    // The arena memory is raw, so the elements are constructed in it rather than assigned.
    std::uninitialized_move(objects.begin(), objects.end(), objects_);
}

// Arena places are destroyed here and freed with the arena.
JDArray::~JDArray() {
    // Once grow has run, the arena places are destroyed already and ownObjects_ destroys the
    // current ones.
    if (!ownObjects_) teardown::destroyPlaces(objects_, capacity_, [](const Value& object) -> const Value& { return object; });
}

void JDArray::grow(std::size_t capacity) {
    auto grown = std::make_unique<Value[]>(capacity);
    std::move(objects_, objects_ + count_, grown.get());
    // Arena places have no owner that would destroy them, so it is done by hand; an earlier heap
    // array is destroyed by the assignment below.
    if (!ownObjects_) std::destroy_n(objects_, capacity_);
    ownObjects_ = std::move(grown);
    objects_ = ownObjects_.get();
    capacity_ = static_cast<std::uint32_t>(capacity);
}

void JDArray::requireMutable(const char* operation) const {
    if (mutations_ == 0) {
        throw Exception(NSInternalInconsistencyException, format(kMutatingImmutable, kClassName, operation));
    }
}

void JDArray::requireObject(const Value& object, const char* operation) const {
    if (object.isNil()) throw Exception(NSInvalidArgumentException, format(kInsertNil, kClassName, operation));
}

void JDArray::requireIndex(std::size_t index, const char* operation) const {
    if (index >= count_) {
        throw Exception(NSRangeException, format(kBeyondBounds, kClassName, operation, index, count_));
    }
}

// Never back to 0, which marks an immutable array.
void JDArray::changed() {
    // The counter can wrap after 2^32 - 1 changes, and a 0 would make the array immutable.
    if (++mutations_ == 0) mutations_ = 1;
}

const Value& JDArray::objectAtIndex(std::size_t index) const {
    requireIndex(index, "objectAtIndex");
    return objects_[index];
}

std::vector<Value> JDArray::getObjects(std::size_t location, std::size_t length) const {
    if (location + length > count_) {
        throw Exception(NSRangeException, format(kBeyondBounds, kClassName, "getObjects", location + length, count_));
    }
    return std::vector<Value>(objects_ + location, objects_ + location + length);
}

std::size_t JDArray::countByEnumerating(JDFastEnumerationState& state, Value* buffer, std::size_t count) const {
    // Points at the live counter, so a change made between two calls shows through it.
    state.mutationsPtr = &mutations_;
    // Ten elements with a buffer of four come out as 4, 4, 2 and then 0. The inner min keeps the
    // unsigned subtraction from wrapping when the array has shrunk below the position.
    const std::size_t handed = std::min(count, count_ - std::min<std::size_t>(state.position, count_));
    std::copy_n(objects_ + state.position, handed, buffer);
    state.position += handed;
    return handed;
}

void JDArray::insertObject(Value object, std::size_t index) {
    requireMutable("insertObject");
    requireObject(object, "insertObject");
    if (index > count_) {
        throw Exception(NSRangeException,
                        format(kInsertBeyondBounds, kClassName, "insertObject", index, count_ + 1ul));
    }
    // Grows while one place is still spare: a decoded array of 3 has capacity 3 and goes to 19 on
    // its first insertion, then to 35 when it holds 18.
    if (count_ + 1 >= capacity_) grow(capacity_ + kGrowth);
    // Shifts from the back so that no element is overwritten before it has moved. The place past
    // the end is already constructed, so assigning to it is valid.
    std::move_backward(objects_ + index, objects_ + count_, objects_ + count_ + 1);
    objects_[index] = std::move(object);
    ++count_;
    changed();
}

void JDArray::removeObjectAtIndex(std::size_t index) {
    requireMutable("removeObjectAtIndex");
    requireIndex(index, "removeObjectAtIndex");
    std::move(objects_ + index + 1, objects_ + count_, objects_ + index);
    // Clears the vacated place but keeps it constructed. When the last element is removed nothing
    // has shifted, and this assignment alone lets go of it.
    objects_[--count_] = Value();
    changed();
}

void JDArray::replaceObjectAtIndex(std::size_t index, Value object) {
    requireMutable("replaceObjectAtIndex");
    requireObject(object, "replaceObjectAtIndex");
    requireIndex(index, "replaceObjectAtIndex");
    objects_[index] = std::move(object);
    changed();
}

Value JDArray::copy(const std::shared_ptr<JDArray>& array) {
    // Sharing is enough here, as an immutable array cannot change under either holder.
    if (array->mutations_ == 0) return Value(array);
    return array->mutableCopy();
}

Value JDArray::mutableCopy() const {
    return Value(std::make_shared<Array>(std::vector<Value>(objects_, objects_ + count_)));
}

std::string JDArray::description() const { return mutableCopy().description(); }

}  // namespace velora::formats::json
