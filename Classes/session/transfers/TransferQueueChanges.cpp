/*
 * Works out what changed between the state remembered in taken_ and a new one, and replays such
 * changes onto a dictionary. reset() sets the starting point; take() then compares key by key,
 * going into a list or dictionary that stayed one and writing other changed keys whole, and
 * updates taken_ as it pushes each change. Changes therefore build on one another: apply() needs a
 * dictionary equal to the earlier state and the changes in their order. Both sides share the key
 * names below, which also tell apply() the kind of each change.
 */
#include "Classes/session/transfers/TransferQueueChanges.h"

#include "platform/foundation/Array.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// A list spliced: "list", "at", "remove" and the values to "insert".
constexpr const char* kListKey = "list";
// Counted in the list as the earlier changes left it, not as it was at the start.
constexpr const char* kAtKey = "at";
constexpr const char* kRemoveKey = "remove";
constexpr const char* kInsertKey = "insert";
// An entry of a dictionary put ("value") or dropped (no "value").
constexpr const char* kDictKey = "dict";
constexpr const char* kEntryKey = "entry";
// Any other value set ("value") or removed (no "value").
constexpr const char* kKeyKey = "key";
constexpr const char* kValueKey = "value";

Value splice(const std::string& key, std::size_t at, std::size_t removed, ArrayRef inserted) {
    return Value(Dict::make({{kListKey, key},
                             {kAtKey, Value(static_cast<unsigned long long>(at))},
                             {kRemoveKey, Value(static_cast<unsigned long long>(removed))},
                             {kInsertKey, Value(std::move(inserted))}}));
}

Value entry(const std::string& key, const std::string& name, const Value& value) {
    return Value(Dict::make({{kDictKey, key}, {kEntryKey, name}, {kValueKey, value}}));
}

// A negative number is refused here because it would turn into a huge position once read as
// unsigned.
bool isCount(const Value& value) { return value.isNumber() && value.longLongValue() >= 0; }

// The checks all come before the first edit, so a splice that does not fit leaves the list as it
// was. A missing key counts as an empty list, which only a splice at 0 removing 0 fits.
bool applySplice(Dict& state, const Dict& change) {
    const Value key = change.get(kListKey);
    const Value current = state.get(key.string());
    ArrayRef list = current.isNil() ? Array::make() : current.array();
    const Value inserted = change.get(kInsertKey);
    if (!list || !isCount(change.get(kAtKey)) || !isCount(change.get(kRemoveKey)) || !inserted.isArray()) return false;
    const std::size_t at = change.get(kAtKey).unsignedLongLongValue();
    const std::size_t removed = change.get(kRemoveKey).unsignedLongLongValue();
    // The place is checked first so that the subtraction cannot wrap below zero. With five values
    // and a place of 3, removing 2 fits and removing 3 does not.
    if (at > list->size() || removed > list->size() - at) return false;
    for (std::size_t i = 0; i < removed; ++i) list->removeAt(at);
    std::size_t place = at;
    for (const Value& value : *inserted.array()) list->insert(place++, value);
    if (current.isNil()) state.set(key.string(), Value(list));
    return true;
}

bool applyEntry(Dict& state, const Dict& change) {
    const Value key = change.get(kDictKey);
    const Value name = change.get(kEntryKey);
    const Value current = state.get(key.string());
    DictRef entries = current.isNil() ? Dict::make() : current.dict();
    if (!entries || !name.isString()) return false;
    entries->set(name.string(), change.get(kValueKey));
    if (current.isNil()) state.set(key.string(), Value(entries));
    return true;
}

}  // namespace

TransferQueueChanges::Item TransferQueueChanges::itemOf(const Value& value, std::uint64_t change) {
    const auto* archivable = dynamic_cast<const Archivable*>(value.objectAddress());
    return {value, archivable, archivable ? archivable->archiveRevision() : std::nullopt, change};
}

bool TransferQueueChanges::sameObject(const Item& item, const List& list, std::size_t at) {
    const Object* object = list.objectAt(at);
    return object ? object == item.value.objectAddress() : !item.value.objectAddress() && item.value == list.valueAt(at);
}

// The same object (its type known from when it was taken) at the same
// revision. An object that tells no revision is never the same.
bool TransferQueueChanges::unchanged(const Item& item, const Object& object) {
    // The address is compared first, so the stored archivable is asked for its revision only when
    // it is known to be this object. The test of item.revision matters because two empty optionals
    // compare equal, and an object without a revision would otherwise pass as unchanged.
    return &object == item.value.objectAddress() && item.archivable && item.revision &&
           item.archivable->archiveRevision() == item.revision;
}

// An unchanged object, or an equal plain value.
bool TransferQueueChanges::same(const Item& item, const Value& value) {
    const Object* object = value.objectAddress();
    if (object) return unchanged(item, *object);
    return !item.value.objectAddress() && item.value == value;
}

bool TransferQueueChanges::same(const Item& item, const List& list, std::size_t at) {
    const Object* object = list.objectAt(at);
    return object ? unchanged(item, *object) : same(item, list.valueAt(at));
}

TransferQueueChanges::Taken TransferQueueChanges::takenOf(const Value& value, std::uint64_t change) {
    Taken taken;
    if (const ArrayRef list = value.array()) {
        taken.kind = Taken::Kind::List;
        for (const Value& item : *list) taken.list.push_back(itemOf(item, change));
    } else if (const DictRef entries = value.dict()) {
        taken.kind = Taken::Kind::Entries;
        for (const auto& [name, item] : *entries) taken.entries.emplace(name, itemOf(item, change));
    } else {
        taken.value = itemOf(value, change);
    }
    return taken;
}

void TransferQueueChanges::reset(const Dict& state) {
    taken_.clear();
    for (const auto& [key, value] : state) taken_.emplace(key, takenOf(value, 0));
}

ArrayRef TransferQueueChanges::take(const TransferQueueState& state, std::uint64_t number) {
    ArrayRef changes = Array::make();
    for (const auto& [key, list, value] : state.entries()) {
        const auto found = taken_.find(key);
        // Each continue below means the key is dealt with. A new key, a key whose kind changed and
        // a plain value that differs fall through and are written whole.
        if (found != taken_.end()) {
            Taken& taken = found->second;
            if (taken.kind == Taken::Kind::List && list) {
                takeList(key, taken.list, *list, number, *changes);
                continue;
            }
            if (taken.kind == Taken::Kind::Entries && value.isDict()) {
                takeEntries(key, taken.entries, *value.dict(), number, *changes);
                continue;
            }
            if (taken.kind == Taken::Kind::Value && !list && !value.isDict() && same(taken.value, value)) continue;
        }
        // An entry's value need not hold its list, so the array is made from the list, and only
        // for a key written whole.
        const Value whole = list ? Value(list->array()) : value;
        changes->push(Value(Dict::make({{kKeyKey, key}, {kValueKey, whole}})));
        taken_[key] = takenOf(whole, number);
    }
    // Keys gone from the state are sent without a value. The loop steps on only when it keeps a
    // key, since erase() already answers the next one.
    for (auto taken = taken_.begin(); taken != taken_.end();) {
        if (state.contains(taken->first)) {
            ++taken;
            continue;
        }
        changes->push(Value(Dict::make({{kKeyKey, taken->first}})));
        taken = taken_.erase(taken);
    }
    return changes;
}

// The records that stayed in their places at the head and the tail are
// compared by revision and each changed one replaced; what lies between
// them (records added, removed or moved) is one splice. The head's
// replacements come before the splice and the tail's after it, so that
// every position is right when the changes are replayed in order.
void TransferQueueChanges::takeList(const std::string& key, std::vector<Item>& taken, const List& now,
                                    std::uint64_t change, Array& changes) {
    const std::size_t before = taken.size();
    const std::size_t after = now.size();
    std::size_t head = 0;
    while (head < before && head < after && sameObject(taken[head], now, head)) ++head;
    std::size_t tail = 0;
    // Both bounds leave out the head, so no record is counted twice. When a list of one record A
    // becomes A, A, the head is 1 and the tail 0, which gives one insertion at 1.
    while (tail < before - head && tail < after - head && sameObject(taken[before - 1 - tail], now, after - 1 - tail)) {
        ++tail;
    }
    // One index serves both lists, which is right for the head at once, but for the tail only
    // after taken has been spliced to the length of now.
    const auto replaceChanged = [&](std::size_t from, std::size_t to) {
        for (std::size_t at = from; at < to; ++at) {
            if (same(taken[at], now, at)) continue;
            const Value value = now.valueAt(at);
            changes.push(splice(key, at, 1, Array::make({value})));
            taken[at] = itemOf(value, change);
        }
    };
    replaceChanged(0, head);
    // From A, B, C, D to A, X, D the head is 1 and the tail 1, so two records are removed and one
    // inserted at place 1.
    const std::size_t removed = before - head - tail;
    const std::size_t inserted = after - head - tail;
    if (removed > 0 || inserted > 0) {
        ArrayRef values = Array::make();
        std::vector<Item> items;
        for (std::size_t at = head; at < head + inserted; ++at) {
            values->push(now.valueAt(at));
            items.push_back(itemOf(values->at(at - head), change));
        }
        changes.push(splice(key, head, removed, std::move(values)));
        const auto from = taken.begin() + static_cast<std::ptrdiff_t>(head);
        // erase() answers the place after the removed records, which is where the new ones belong,
        // also when nothing was removed.
        taken.insert(taken.erase(from, from + static_cast<std::ptrdiff_t>(removed)), items.begin(), items.end());
    }
    replaceChanged(after - tail, after);
}

void TransferQueueChanges::takeEntries(const std::string& key, std::map<std::string, Item>& taken, const Dict& now,
                                       std::uint64_t change, Array& changes) {
    for (const auto& [name, value] : now) {
        const auto found = taken.find(name);
        if (found != taken.end() && same(found->second, value)) continue;
        changes.push(entry(key, name, value));
        taken.insert_or_assign(name, itemOf(value, change));
    }
    for (auto item = taken.begin(); item != taken.end();) {
        if (now.contains(item->first)) {
            ++item;
            continue;
        }
        changes.push(entry(key, item->first, Value()));
        item = taken.erase(item);
    }
}

// Searches by address through the lists and dictionaries taken, so the cost grows with the records
// held. An object that is itself the value of a key is not looked at. A record held in several
// places answers for the first one found, in key order.
std::optional<std::uint64_t> TransferQueueChanges::changeOf(const Object& record) const {
    for (const auto& [key, taken] : taken_) {
        for (const Item& item : taken.list) {
            if (item.value.objectAddress() == &record) return item.change;
        }
        for (const auto& [name, item] : taken.entries) {
            if (item.value.objectAddress() == &record) return item.change;
        }
    }
    return std::nullopt;
}

// The first of "list", "dict" and "key" that holds a string decides the kind. A change with none
// of them, or one that is no dictionary, ends the replay with false.
bool TransferQueueChanges::apply(Dict& state, const Array& changes) {
    for (const Value& change : changes) {
        const DictRef fields = change.dict();
        if (!fields) return false;
        if (fields->get(kListKey).isString()) {
            if (!applySplice(state, *fields)) return false;
        } else if (fields->get(kDictKey).isString()) {
            if (!applyEntry(state, *fields)) return false;
        } else if (fields->get(kKeyKey).isString()) {
            state.set(fields->get(kKeyKey).string(), fields->get(kValueKey));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace velora::app
