#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/json/JDArena.h"
#include "formats/json/JDFastEnumerationState.h"
#include "formats/json/JDKey.h"
#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

class JSONDecoder;
class JDDictionaryEnumerator;

// A dictionary that the JSON decoder builds: text keys in an open-addressing
// table that stores each key's hash, mutable or not by one flag. A small
// dictionary needs no table: up to kLinearCapacity slots, the pairs stand in
// order at the front and are found by comparing the stored hashes in turn,
// and one made by the decoder has exactly as many slots as pairs. Only the
// decoder makes them, with their table in the decode's arena; a mutable
// dictionary that outgrows it moves to a table of its own. Misuse raises an
// Exception and leaves it unchanged. Keys come out in table order. An
// immutable instance may be read from several threads; a mutable one belongs
// to one thread.
class JDDictionary : public Object {
public:
    class CreationKey {
        CreationKey() = default;
        friend class JSONDecoder;
    };
    // The pairs go in in order, each key with its hash as keyHash() gives it,
    // into a table in the arena; a later equal key replaces the earlier pair.
    // The keys must live in the arena too: the table only points at them.
    JDDictionary(CreationKey, std::span<const JDKey* const> keys, std::span<Value> objects, bool isMutable,
                 JDArena& arena);
    ~JDDictionary() override;
    JDDictionary(const JDDictionary&) = delete;
    JDDictionary& operator=(const JDDictionary&) = delete;

    // The table size for n pairs.
    static std::size_t capacityForCount(std::size_t count);
    static std::uint32_t keyHash(std::string_view key);

    std::size_t count() const { return count_; }
    std::size_t capacity() const { return capacity_; }
    std::uint32_t mutations() const { return mutations_; }

    // nil when absent.
    Value objectForKey(const Value& key) const;
    // Either may be null; both come in table order.
    void getObjects(std::vector<Value>* objects, std::vector<std::string>* keys) const;
    struct Member {
        // The same for the same pair until the next change.
        const void* identity;
        std::string_view key;
        const Value* object;
    };
    // Each key and object in place, in table order, valid until the next change.
    std::vector<Member> members() const;
    // Hands out up to count keys into buffer; 0 at the end.
    std::size_t countByEnumerating(JDFastEnumerationState& state, Value* buffer, std::size_t count) const;
    // Static, as the dictionary does not know its own holder (see JDArray::copy).
    static std::shared_ptr<JDDictionaryEnumerator> keyEnumerator(std::shared_ptr<const JDDictionary> dictionary);

    // Keys are texts; another value is keyed by its text.
    void setObject(Value object, const Value& key);
    void removeObjectForKey(const Value& key);

    static Value copy(const std::shared_ptr<JDDictionary>& dictionary);
    Value mutableCopy() const;

    std::string description() const override;

private:
    friend class JDDictionaryEnumerator;

    struct Entry {
        // In the arena, or in the own storage for a key set later.
        const JDKey* key = nullptr;
        // nil marks an empty slot.
        Value object;
    };

    // What only a changed dictionary needs, kept apart so that a decoded
    // one stays small.
    struct OwnStorage {
        // The table once the dictionary has outgrown the arena.
        std::unique_ptr<Entry[]> table;
        // The keys set after decoding, once each, by their text.
        std::map<std::string, JDKey, std::less<>> keys;
    };

    std::uint32_t count_ = 0;
    std::uint32_t capacity_;
    std::uint32_t mutations_;
    // capacity_ slots, all constructed.
    Entry* table_;
    std::unique_ptr<OwnStorage> own_;

    std::size_t find(std::string_view key, std::uint32_t hash) const;
    static constexpr std::uint32_t kLinearCapacity = 13;

    static std::size_t decodedCapacityFor(std::size_t count);
    bool isLinear() const { return capacity_ <= kLinearCapacity; }
    bool ownsTable() const { return own_ && own_->table; }
    void fillList(std::span<const JDKey* const> keys, std::span<Value> objects);
    void insert(const JDKey* key, Value&& object);
    void fill(Entry& entry, const JDKey* key, Value&& object);
    void removeSlot(std::size_t slot);
    const JDKey* storedKey(const std::string& text, std::uint32_t hash);
    void growFor(std::size_t count);
    void requireMutable(const char* operation) const;
    void changed();
};

}  // namespace velora::formats::json
