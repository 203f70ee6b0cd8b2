#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Dict.h"
#include "Classes/session/transfers/TransferQueueState.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The changes between two states of a transfer queue's archived dictionary,
// as small as what changed: a list of records, compared by identity and
// archive revision, changes by splices; a dictionary changes by entries
// put or dropped; any other value is set or removed. take() answers the
// changes since the state it took last and takes the new one; apply()
// replays them onto a dictionary read back from the archive. Each record
// taken remembers the number of the change that carried it last, so a
// caller can tell whether its latest form is already durable. Main thread.
class TransferQueueChanges {
public:
    // `state` as the state written whole: its records as carried by change 0.
    void reset(const Dict& state);
    // The changes from the taken state to `state`, none when it is the same;
    // the records they carry count as carried by change `number`.
    ArrayRef take(const TransferQueueState& state, std::uint64_t number);
    // The number of the change that carried the record last; nothing when
    // the taken state does not hold it.
    std::optional<std::uint64_t> changeOf(const Object& record) const;

    // Replays changes of take() onto `state`; false when they do not fit it,
    // and `state` is then partly changed.
    static bool apply(Dict& state, const Array& changes);

private:
    struct Item {
        Value value;
        // The value's object as the archive writes it; null for other values.
        const Archivable* archivable = nullptr;
        std::optional<std::uint64_t> revision;
        std::uint64_t change = 0;
    };
    // What one key of the state held when it was taken.
    struct Taken {
        enum class Kind { List, Entries, Value } kind = Kind::Value;
        std::vector<Item> list;
        std::map<std::string, Item> entries;
        Item value;
    };

    using List = TransferQueueState::List;

    static Item itemOf(const Value& value, std::uint64_t change);
    // The same object, whatever its revision, or an equal plain value.
    static bool sameObject(const Item& item, const List& list, std::size_t at);
    static bool unchanged(const Item& item, const Object& object);
    static bool same(const Item& item, const Value& value);
    static bool same(const Item& item, const List& list, std::size_t at);
    static Taken takenOf(const Value& value, std::uint64_t change);
    static void takeList(const std::string& key, std::vector<Item>& taken, const List& now, std::uint64_t change,
                         Array& changes);
    static void takeEntries(const std::string& key, std::map<std::string, Item>& taken, const Dict& now,
                            std::uint64_t change, Array& changes);

    std::map<std::string, Taken> taken_;
};

}  // namespace velora::app
