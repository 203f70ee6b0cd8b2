/*
 * Keeps key and object pairs in one array of slots and uses it in one of two ways, chosen by
 * capacity: up to 13 slots the pairs stand packed at the front, above that they are placed by hash
 * with linear probing. find(), insert() and removeSlot() branch on that choice themselves, so
 * their callers need not. setObject() and removeObjectForKey() check mutability and arguments
 * before they touch a slot, and move the change counter last. The reading loops walk the whole
 * capacity and skip nil objects, so unused slots must stay constructed and nil.
 */
#include "formats/json/JDDictionary.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <new>

#include "formats/json/JDDictionaryEnumerator.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "formats/json/JDTeardown.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {

const char* const kDictionaryClassName = "JDDictionary";
const char* const kMutatingImmutableDictionary = "*** -[%@ %@]: mutating method sent to immutable object";
const char* const kInsertNilKey = "*** -[%@ %@]: attempt to insert nil key";
const char* const kInsertNilValue = "*** -[%@ %@]: attempt to insert nil value (key: %@)";
const char* const kRemoveNilKey = "*** -[%@ %@]: attempt to remove nil key";

// The sizes must stay in ascending order, because tableSizeFor() finds them by binary search. The
// leading 0 gives an empty dictionary no slots.
constexpr std::array<std::size_t, 40> kTableSizes = {
    0,        3,        7,        13,       23,        41,        71,        127,       191,       251,
    383,      631,      1087,     1723,     2803,      4523,      7351,      11959,     19447,     31231,
    50683,    81919,    132607,   214519,   346607,    561109,    907759,    1468927,   2376191,   3845119,
    6221311,  10066421, 16287743, 26354171, 42641881, 68996069, 111638519, 180634607, 292272623, 472907251};

const std::size_t kNotFound = static_cast<std::size_t>(-1);

// The wanted size is cut to a whole number before the search: 10 pairs want 13.3, so 13, and get
// 13 slots; 11 want 14 and get 23. Past the largest size the result stays at that size.
constexpr std::size_t tableSizeFor(std::size_t count) {
    const auto wanted = static_cast<std::size_t>(static_cast<double>(count) * 1.33);
    auto size = std::lower_bound(kTableSizes.begin(), kTableSizes.end(), wanted);
    return size == kTableSizes.end() ? kTableSizes.back() : *size;
}

std::string keyText(const Value& key) { return key.isString() ? key.string() : key.stringValue(); }

}  // namespace

// capacity_ is declared before table_ and must stay so, since the allocation reads it. The objects
// are moved out of the caller's span. A change counter of 0 marks the dictionary immutable.
JDDictionary::JDDictionary(CreationKey, std::span<const JDKey* const> keys, std::span<Value> objects, bool isMutable,
                           JDArena& arena)
    : capacity_(static_cast<std::uint32_t>(decodedCapacityFor(objects.size()))),
      mutations_(isMutable ? 1 : 0),
      table_(static_cast<Entry*>(arena.allocate(capacity_ * sizeof(Entry), alignof(Entry)))) {
    if (isLinear()) {
        fillList(keys, objects);
        return;
    }
    // insert() tests a slot for nil before using it, so the raw arena memory must become empty
    // entries first.
    std::uninitialized_default_construct_n(table_, capacity_);
    for (std::size_t i = 0; i < objects.size(); ++i) insert(keys[i], std::move(objects[i]));
}

// Most pairs go straight into raw slots; a repeated key closes up the list,
// and the pair after it goes into a slot already made. A key is looked for
// among the earlier ones only when one of them shares a bit of its hash, so
// that distinct keys, nearly all of them, cost no search.
void JDDictionary::fillList(std::span<const JDKey* const> keys, std::span<Value> objects) {
    // Counts the places that already hold an Entry and so need assignment instead of placement
    // new. For keys a, b, a the second a removes slot 0, b moves there and count_ falls to 1 while
    // this stays 2. The new pair is then assigned to slot 1, and slot 2 is made empty at the end.
    std::uint32_t constructed = 0;
    std::uint64_t hashBits = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::uint64_t hashBit = std::uint64_t{1} << (keys[i]->hash() % 64);
        if (hashBits & hashBit) {
            // A shared bit is only a hint: hashes 1 and 65 both give bit 1, and find() settles
            // whether the keys are equal.
            if (const std::size_t slot = find(keys[i]->text(), keys[i]->hash()); slot != kNotFound) removeSlot(slot);
        }
        hashBits |= hashBit;
        if (count_ < constructed) {
            fill(table_[count_], keys[i], std::move(objects[i]));
            continue;
        }
        new (&table_[count_]) Entry{keys[i], std::move(objects[i])};
        ++count_;
        ++constructed;
    }
    std::uninitialized_default_construct(table_ + constructed, table_ + capacity_);
}

// Arena slots are destroyed here and freed with the arena.
JDDictionary::~JDDictionary() {
    // Otherwise own_ destroys the table, and growFor() has already destroyed the arena slots.
    if (!ownsTable()) {
        teardown::destroyPlaces(table_, capacity_, [](const Entry& entry) -> const Value& { return entry.object; });
    }
}

std::size_t JDDictionary::capacityForCount(std::size_t count) { return tableSizeFor(count); }

// A small object's list has exactly as many slots as pairs. Most decoded
// objects are small: they skip the search of the table sizes.
std::size_t JDDictionary::decodedCapacityFor(std::size_t count) {
    // Comes to 10, as 10 pairs still get 13 slots from the sizes and 11 get 23. Ten decoded pairs
    // therefore take 10 slots.
    static constexpr std::size_t kMostListedPairs = [] {
        std::size_t count = 0;
        while (tableSizeFor(count + 1) <= kLinearCapacity) ++count;
        return count;
    }();
    if (count <= kMostListedPairs) return count;
    return tableSizeFor(count);
}

// Stored keys and looked-up keys must both be hashed this way, since matches() also compares the
// hashes.
std::uint32_t JDDictionary::keyHash(std::string_view key) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
}

std::size_t JDDictionary::find(std::string_view key, std::uint32_t hash) const {
    if (isLinear()) {
        for (std::size_t slot = 0; slot < count_; ++slot) {
            if (table_[slot].key->matches(key, hash)) return slot;
        }
        return kNotFound;
    }
    const std::size_t capacity = capacity_;
    for (std::size_t i = 0; i < capacity; ++i) {
        // Probing starts at the hash's own slot and wraps round: with 23 slots, hash 45 tries 22,
        // then 0, then 1.
        const std::size_t slot = (hash % capacity + i) % capacity;
        const Entry& entry = table_[slot];
        if (entry.object.isNil()) return kNotFound;
        if (entry.key->matches(key, hash)) return slot;
    }
    return kNotFound;
}

// A full table drops the pair.
void JDDictionary::insert(const JDKey* key, Value&& object) {
    if (isLinear()) {
        // Replacing a key in a list moves its pair to the end of the order.
        if (const std::size_t slot = find(key->text(), key->hash()); slot != kNotFound) removeSlot(slot);
        if (count_ < capacity_) fill(table_[count_], key, std::move(object));
        return;
    }
    const std::size_t capacity = capacity_;
    for (std::size_t i = 0; i < capacity; ++i) {
        const std::size_t slot = (key->hash() % capacity + i) % capacity;
        Entry& entry = table_[slot];
        if (!entry.object.isNil() && entry.key->matches(key->text(), key->hash())) removeSlot(slot);
        // Tested again, not assumed: removeSlot() re-seats the pairs behind this one and may have
        // put one of them here, in which case the probe goes on.
        if (entry.object.isNil()) {
            fill(entry, key, std::move(object));
            return;
        }
    }
}

void JDDictionary::fill(Entry& entry, const JDKey* key, Value&& object) {
    entry.key = key;
    entry.object = std::move(object);
    ++count_;
}

// A list closes up behind the slot; a table re-seats the rest of the probe
// chain so that no lookup stops early.
void JDDictionary::removeSlot(std::size_t slot) {
    if (isLinear()) {
        std::move(table_ + slot + 1, table_ + count_, table_ + slot);
        // The last place still holds a moved-from entry. Clearing it keeps unused slots nil for
        // the loops over the capacity.
        table_[--count_] = Entry();
        return;
    }
    table_[slot] = Entry();
    --count_;
    const std::size_t capacity = capacity_;
    // With 23 slots, hashes 5 and 28 both start at slot 5, so the second key lies in slot 6.
    // Emptying 5 alone would make find() stop there and miss it; inserted again, it lands in 5.
    for (std::size_t i = 1; i < capacity; ++i) {
        Entry& entry = table_[(slot + i) % capacity];
        if (entry.object.isNil()) return;
        // Taken out before it goes in again, or insert() would meet the same key and remove it in
        // turn. count_ drops here because fill() counts the pair once more.
        Entry moved = std::move(entry);
        entry = Entry();
        --count_;
        insert(moved.key, std::move(moved.object));
    }
}

// Never shrinks. This is also where a list turns into a hashed table: ten decoded pairs in 10
// slots, asked to hold 11, move to 23 slots.
void JDDictionary::growFor(std::size_t count) {
    const std::size_t capacity = capacityForCount(count);
    if (capacity_ >= capacity) return;
    if (!own_) own_ = std::make_unique<OwnStorage>();
    // Keeps a former own table alive until its pairs have been moved. When this is null, the old
    // slots are the arena's and are destroyed by hand below.
    std::unique_ptr<Entry[]> oldOwnTable = std::move(own_->table);
    Entry* const old = table_;
    const std::size_t oldCapacity = capacity_;
    own_->table = std::make_unique<Entry[]>(capacity);
    table_ = own_->table.get();
    capacity_ = static_cast<std::uint32_t>(capacity);
    // insert() works from table_, capacity_ and count_, so all three must describe the new, empty
    // table before the first pair goes in.
    count_ = 0;
    for (std::size_t slot = 0; slot < oldCapacity; ++slot) {
        Entry& entry = old[slot];
        if (!entry.object.isNil()) insert(entry.key, std::move(entry.object));
    }
    if (!oldOwnTable) std::destroy_n(old, oldCapacity);
}

void JDDictionary::requireMutable(const char* operation) const {
    if (mutations_ == 0) {
        throw Exception(NSInternalInconsistencyException,
                        format(kMutatingImmutableDictionary, kDictionaryClassName, operation));
    }
}

void JDDictionary::changed() {
    // A counter that wrapped to 0 would turn the dictionary immutable, so it skips to 1.
    if (++mutations_ == 0) mutations_ = 1;
}

Value JDDictionary::objectForKey(const Value& key) const {
    if (key.isNil() || capacity_ == 0) return {};
    const std::string text = keyText(key);
    const std::size_t slot = find(text, keyHash(text));
    return slot == kNotFound ? Value() : table_[slot].object;
}

void JDDictionary::getObjects(std::vector<Value>* objects, std::vector<std::string>* keys) const {
    for (const Entry& entry : std::span(table_, capacity_)) {
        if (entry.object.isNil()) continue;
        if (objects) objects->push_back(entry.object);
        if (keys) keys->emplace_back(entry.key->text());
    }
}

std::vector<JDDictionary::Member> JDDictionary::members() const {
    std::vector<Member> members;
    members.reserve(count_);
    for (const Entry& entry : std::span(table_, capacity_)) {
        if (!entry.object.isNil()) members.push_back({&entry, entry.key->text(), &entry.object});
    }
    return members;
}

// The position is a slot index, not a number of keys, so the next call resumes behind the last
// slot read. The state receives a pointer to the live counter; the caller has to remember an
// earlier value to notice a change.
std::size_t JDDictionary::countByEnumerating(JDFastEnumerationState& state, Value* buffer,
                                             std::size_t count) const {
    state.mutationsPtr = &mutations_;
    std::size_t handed = 0;
    for (; state.position < capacity_ && handed < count; ++state.position) {
        const Entry& entry = table_[state.position];
        if (!entry.object.isNil()) buffer[handed++] = Value(entry.key->text());
    }
    return handed;
}

std::shared_ptr<JDDictionaryEnumerator> JDDictionary::keyEnumerator(std::shared_ptr<const JDDictionary> dictionary) {
    return std::make_shared<JDDictionaryEnumerator>(std::move(dictionary));
}

void JDDictionary::setObject(Value object, const Value& key) {
    requireMutable("setObject");
    if (key.isNil())
        throw Exception(NSInvalidArgumentException, format(kInsertNilKey, kDictionaryClassName, "setObject"));
    if (object.isNil()) {
        throw Exception(NSInvalidArgumentException, format(kInsertNilValue, kDictionaryClassName, "setObject", key));
    }
    // Runs before the key is looked up, so the table can grow even for a replacement: a full list
    // of 3 asks for 4 pairs and gets 7 slots.
    growFor(count_ + 1);
    const std::string text = keyText(key);
    const std::uint32_t hash = keyHash(text);
    insert(storedKey(text, hash), std::move(object));
    changed();
}

// A key already present stays; a new one is kept once in the own storage.
const JDKey* JDDictionary::storedKey(const std::string& text, std::uint32_t hash) {
    if (const std::size_t slot = find(text, hash); slot != kNotFound) return table_[slot].key;
    if (!own_) own_ = std::make_unique<OwnStorage>();
    auto kept = own_->keys.find(text);
    if (kept == own_->keys.end()) {
        // Built in two steps because the key must view the map's own copy of the text, which
        // exists only after the insertion. Map nodes do not move, so the pointer handed out stays
        // good. Removing a pair leaves its key here for later use.
        kept = own_->keys.emplace(text, JDKey({}, hash)).first;
        kept->second = JDKey(kept->first, hash);
    }
    return &kept->second;
}

void JDDictionary::removeObjectForKey(const Value& key) {
    requireMutable("removeObjectForKey");
    if (key.isNil()) {
        throw Exception(NSInvalidArgumentException, format(kRemoveNilKey, kDictionaryClassName, "removeObjectForKey"));
    }
    if (capacity_ == 0) return;
    const std::string text = keyText(key);
    const std::size_t slot = find(text, keyHash(text));
    // An absent key leaves the change counter alone, so a running enumeration sees no change.
    if (slot == kNotFound) return;
    removeSlot(slot);
    changed();
}

// An immutable dictionary can share its holder. A mutable one yields a separate Dict, whose pairs
// later changes here do not touch.
Value JDDictionary::copy(const std::shared_ptr<JDDictionary>& dictionary) {
    if (dictionary->mutations_ == 0) return Value(dictionary);
    return dictionary->mutableCopy();
}

Value JDDictionary::mutableCopy() const {
    auto dict = std::make_shared<Dict>();
    for (const Entry& entry : std::span(table_, capacity_)) {
        // The key text is copied into a string because the view points into storage that the copy
        // may outlive.
        if (!entry.object.isNil()) dict->set(std::string(entry.key->text()), entry.object);
    }
    return Value(std::move(dict));
}

std::string JDDictionary::description() const { return mutableCopy().description(); }

}  // namespace velora::formats::json
