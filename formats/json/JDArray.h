#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/json/JDArena.h"
#include "formats/json/JDFastEnumerationState.h"
#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

class JSONDecoder;

// An array that the JSON decoder builds, mutable or not by one flag. Only the
// decoder makes them, with their elements in the decode's arena; a mutable
// array that outgrows them moves them to storage of its own. A change to an
// immutable one, a nil element or a bad index raises an Exception
// (NSInternalInconsistencyException, NSInvalidArgumentException,
// NSRangeException) and leaves it unchanged. An immutable instance may be read
// from several threads; a mutable one belongs to one thread.
class JDArray : public Object {
public:
    // Only the decoder can make the key, so only it creates instances.
    class CreationKey {
        CreationKey() = default;
        friend class JSONDecoder;
    };

    // Takes the elements over, moving them into the arena.
    JDArray(CreationKey, std::span<Value> objects, bool isMutable, JDArena& arena);
    ~JDArray() override;
    JDArray(const JDArray&) = delete;
    JDArray& operator=(const JDArray&) = delete;

    std::size_t count() const { return count_; }
    std::size_t capacity() const { return capacity_; }
    // 0 for an immutable array; changes with every change of a mutable one.
    std::uint32_t mutations() const { return mutations_; }

    const Value& objectAtIndex(std::size_t index) const;
    std::vector<Value> getObjects(std::size_t location, std::size_t length) const;
    // The elements in place, valid until the next change.
    std::span<const Value> objects() const { return {objects_, count_}; }
    // Hands out up to count elements into buffer; 0 at the end.
    std::size_t countByEnumerating(JDFastEnumerationState& state, Value* buffer, std::size_t count) const;

    void insertObject(Value object, std::size_t index);
    void removeObjectAtIndex(std::size_t index);
    void replaceObjectAtIndex(std::size_t index, Value object);

    // An immutable array is its own copy; a mutable one copies into an Array.
    // Static, as the array does not know its own holder: keeping that would
    // cost every decoded container a counted reference.
    static Value copy(const std::shared_ptr<JDArray>& array);
    Value mutableCopy() const;

    std::string description() const override;

private:
    // capacity_ places, all constructed; the first count_ are the elements.
    Value* objects_;
    std::uint32_t count_;
    std::uint32_t capacity_;
    std::uint32_t mutations_;
    // The places once the array has outgrown the arena.
    std::unique_ptr<Value[]> ownObjects_;

    void requireMutable(const char* operation) const;
    void requireObject(const Value& object, const char* operation) const;
    void requireIndex(std::size_t index, const char* operation) const;
    void changed();
    void grow(std::size_t capacity);
};

}  // namespace velora::formats::json
