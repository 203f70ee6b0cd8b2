#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/json/JDFastEnumerationState.h"
#include "platform/foundation/Value.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

class JSONDecoder;
class JDDictionaryEnumerator;

// A dictionary that the JSON decoder builds: text keys in an open-addressing
// table that stores each key's hash, mutable or not by one flag. Only the
// decoder makes them; misuse raises an Exception and leaves it unchanged.
// Keys come out in table order. An immutable instance may be read from
// several threads; a mutable one belongs to one thread.
class JDDictionary : public Object, public std::enable_shared_from_this<JDDictionary> {
public:
    class CreationKey {
        CreationKey() = default;
        friend class JSONDecoder;
    };
    // A pair with its key's hash as keyHash() gives it.
    struct Member {
        std::uint32_t keyHash;
        std::string key;
        Value object;
    };

    // Members go in in order; a later equal key replaces the earlier pair.
    JDDictionary(CreationKey, std::vector<Member> members, bool isMutable);

    // The table size for n pairs.
    static std::size_t capacityForCount(std::size_t count);
    static std::uint32_t keyHash(std::string_view key);

    std::size_t count() const { return count_; }
    std::size_t capacity() const { return table_.size(); }
    std::uint32_t mutations() const { return mutations_; }

    // nil when absent.
    Value objectForKey(const Value& key) const;
    // Either may be null; both come in table order.
    void getObjects(std::vector<Value>* objects, std::vector<std::string>* keys) const;
    // Each key and object in place, in table order, valid until the next change.
    std::vector<std::pair<const std::string*, const Value*>> members() const;
    // Hands out up to count keys into buffer; 0 at the end.
    std::size_t countByEnumerating(JDFastEnumerationState& state, Value* buffer, std::size_t count) const;
    std::shared_ptr<JDDictionaryEnumerator> keyEnumerator() const;

    // Keys are texts; another value is keyed by its text.
    void setObject(Value object, const Value& key);
    void removeObjectForKey(const Value& key);

    Value copy() const;
    Value mutableCopy() const;

    std::string description() const override;

private:
    friend class JDDictionaryEnumerator;

    struct Entry {
        std::uint32_t keyHash = 0;
        std::string key;
        // nil marks an empty slot.
        Value object;
    };

    std::uint32_t count_ = 0;
    std::uint32_t mutations_;
    std::vector<Entry> table_;

    std::size_t find(std::string_view key, std::uint32_t hash) const;
    void insert(std::uint32_t hash, std::string key, Value object);
    void removeSlot(std::size_t slot);
    void growFor(std::size_t count);
    void requireMutable(const char* operation) const;
    void changed();
};

}  // namespace velora::formats::json
