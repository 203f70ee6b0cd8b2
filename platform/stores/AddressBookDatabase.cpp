/*
 * Keeps people and groups in SQLite tables and turns their rows into AddressBookRecord objects and
 * back. Loading takes two steps: the base rows become records, then values, entries or memberships
 * are read separately and attached by id. Saving runs in one transaction that deletes removed
 * records, writes people and then groups, and replaces the dependent rows of each record it
 * writes. New ids are put on the records while the transaction still runs, because group
 * membership needs them, and are taken back if it fails.
 */
#include "platform/stores/AddressBookDatabase.h"

#include <chrono>
#include <map>

#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"

namespace velora::platform::stores {

namespace {

constexpr const char* kDamagedStore = "The address book %@ is damaged: it is kept as %@ and a new, empty book takes its place.";
// Runs at each open, so every statement must tolerate tables that already exist; it creates what
// is absent but does not alter an existing table. AUTOINCREMENT keeps SQLite from giving a deleted
// record's id to a later one, so an id still held by another handle cannot come to mean someone
// else. The cascades remove values, entries and memberships along with their owner, which SQLite
// does only on a connection with foreign keys switched on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS person (id INTEGER PRIMARY KEY AUTOINCREMENT, image BLOB);"
    "CREATE TABLE IF NOT EXISTS person_value (person INTEGER NOT NULL REFERENCES person(id) ON DELETE CASCADE,"
    " property INTEGER NOT NULL, text TEXT, number REAL, PRIMARY KEY (person, property));"
    "CREATE TABLE IF NOT EXISTS person_entry (person INTEGER NOT NULL REFERENCES person(id) ON DELETE CASCADE,"
    " property INTEGER NOT NULL, position INTEGER NOT NULL, identifier INTEGER NOT NULL, label TEXT,"
    " text TEXT, number REAL, dictionary BLOB);"
    "CREATE INDEX IF NOT EXISTS person_entry_person ON person_entry (person);"
    "CREATE TABLE IF NOT EXISTS contact_group (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, source INTEGER);"
    "CREATE TABLE IF NOT EXISTS group_member (grp INTEGER NOT NULL REFERENCES contact_group(id) ON DELETE CASCADE,"
    " person INTEGER NOT NULL REFERENCES person(id) ON DELETE CASCADE, position INTEGER NOT NULL,"
    " PRIMARY KEY (grp, person));";

// Binds a scalar value to the text (first) or number (second) parameter.
void bindScalar(SqliteStatement& statement, int textIndex, const Value& value) {
    // Both parameters are set in either branch, since the statements are reused row after row and
    // a row must not depend on what the previous one bound.
    if (value.isString()) {
        statement.bind(textIndex, value.string()).bindNull(textIndex + 1);
    } else {
        // A date goes into the same column as plain numbers, as seconds since 1970, so the row
        // alone does not tell the two apart.
        double number = value.type() == Value::Type::Date ? value.date().secondsSince1970 : value.doubleValue();
        statement.bindNull(textIndex).bind(textIndex + 1, number);
    }
}

// Reverses bindScalar for the column pair starting at textIndex. The property type decides which
// column is read and what the number becomes: a stored 5.0 comes back as a Date, the integer 5 or
// the real 5.0. A null text reads as an empty string.
Value scalarOf(ABPropertyType type, const SqliteStatement& statement, int textIndex) {
    if (type == AB::kStringPropertyType || type == AB::kMultiStringPropertyType)
        return Value(statement.text(textIndex).value_or(""));
    double number = statement.real(textIndex + 1);
    if (type == AB::kDateTimePropertyType || type == AB::kMultiDateTimePropertyType) return Value(Date{number});
    if (type == AB::kIntegerPropertyType || type == AB::kMultiIntegerPropertyType)
        return Value(static_cast<long long>(number));
    return Value(number);
}

double secondsNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::unique_ptr<AddressBookDatabase> AddressBookDatabase::open(const std::string& path, ErrorRef* error) {
    auto opened = SqliteDatabase::openOrSetAside(path, kDamagedStore, error);
    // The new, empty book must not pass for the damaged one in a sync.
    if (opened.damage) {
        if (error)
            *error = Error::make(AddressBookRecord::kErrorDomain, AddressBookRecord::kStoreDamagedError,
                                 format(kDamagedStore, path, opened.setAsideTo), opened.damage);
        return nullptr;
    }
    // The schema must be in place before the object exists, because the other methods prepare
    // statements against these tables without checking for them.
    if (!opened.database || !opened.database->execute(kSchema, error)) return nullptr;
    return std::unique_ptr<AddressBookDatabase>(new AddressBookDatabase(std::move(opened.database)));
}

bool AddressBookDatabase::loadPersonIDs(std::vector<ABRecordID>& ids) {
    auto rows = database_->prepare("SELECT id FROM person ORDER BY id");
    while (rows->step()) ids.push_back(static_cast<ABRecordID>(rows->integer(0)));
    // The loop ends both when the rows run out and when a step fails; only failed() tells the two
    // apart. Ids read before a failure stay in the vector.
    return !rows->failed();
}

bool AddressBookDatabase::loadPeople(std::vector<RecordRef>& people, ABRecordID after, std::optional<std::size_t> limit) {
    auto persons = database_->prepare("SELECT id, image FROM person WHERE id > ? ORDER BY id LIMIT ?");
    // SQLite takes a negative LIMIT as no limit, so one statement serves both cases. The bound on
    // the id is exclusive: a caller that pages passes the last id it received, so after ids 1 to
    // 50 it passes 50 and the next page starts above it.
    persons->bind(1, std::int64_t{after}).bind(2, limit ? static_cast<std::int64_t>(*limit) : std::int64_t{-1});
    return readPeople(*persons, people);
}

bool AddressBookDatabase::loadPeople(std::vector<RecordRef>& people, const std::vector<ABRecordID>& ids) {
    // The text below starts with one placeholder already in it, so it fits only a list of at least
    // one id.
    if (ids.empty()) return true;
    std::string sql = "SELECT id, image FROM person WHERE id IN (?";
    // One placeholder per id: three ids give "IN (?, ?, ?)", bound as parameters 1 to 3. Ids with
    // no row are simply absent from the result.
    for (std::size_t i = 1; i < ids.size(); ++i) sql += ", ?";
    // The order matters beyond the caller's view: loadValues takes the first and last person as
    // the lowest and highest id.
    sql += ") ORDER BY id";
    auto persons = database_->prepare(sql);
    for (std::size_t i = 0; i < ids.size(); ++i) persons->bind(static_cast<int>(i + 1), std::int64_t{ids[i]});
    return readPeople(*persons, people);
}

bool AddressBookDatabase::readPeople(SqliteStatement& persons, std::vector<RecordRef>& people) {
    // The batch is collected apart from the caller's vector, so a failure while stepping through
    // the person rows leaves that vector untouched, and loadValues sees just this batch even when
    // the caller already holds earlier people.
    std::vector<RecordRef> read;
    while (persons.step()) {
        RecordRef person = AddressBookRecord::createPerson();
        // The fields are filled directly rather than through the setters, which would call touch()
        // and make a freshly read record look changed.
        person->id_ = static_cast<ABRecordID>(persons.integer(0));
        if (!persons.isNull(1)) person->image_ = persons.blob(1);
        read.push_back(person);
    }
    if (persons.failed()) return false;
    loadValues(read);
    people.insert(people.end(), read.begin(), read.end());
    return true;
}

bool AddressBookDatabase::loadGroups(std::vector<RecordRef>& groups) {
    // Finds the group for each membership row below; it shares the records with the caller's
    // vector.
    std::map<ABRecordID, RecordRef> groupsByID;
    auto rows = database_->prepare("SELECT id, name, source FROM contact_group ORDER BY id");
    while (rows->step()) {
        RecordRef group = AddressBookRecord::createGroup();
        group->id_ = static_cast<ABRecordID>(rows->integer(0));
        // A null name leaves the property unset, so that copyValue gives nil for it instead of an
        // empty text.
        if (auto name = rows->text(1)) group->values_[AB::kGroupNameProperty] = *name;
        group->source_ = static_cast<ABRecordID>(rows->integer(2));
        groupsByID.emplace(group->id_, group);
        groups.push_back(group);
    }
    // Sorting by position restores the order in which writeMembers stored the members.
    auto members = database_->prepare("SELECT grp, person FROM group_member ORDER BY grp, position");
    while (members->step()) {
        auto group = groupsByID.find(static_cast<ABRecordID>(members->integer(0)));
        // A membership whose group was not among the rows read above is passed over. The member is
        // held by id alone; no person is read here.
        if (group != groupsByID.end()) group->second->members_.emplace_back(static_cast<ABRecordID>(members->integer(1)));
    }
    return !rows->failed() && !members->failed();
}

std::optional<std::size_t> AddressBookDatabase::countPeople() {
    auto count = database_->prepare("SELECT COUNT(*) FROM person");
    if (!count->step()) return std::nullopt;
    return static_cast<std::size_t>(count->integer(0));
}

// Fills in the values of people already read, using two range queries for the whole batch instead
// of queries per person. The list must be in ascending id order.
void AddressBookDatabase::loadValues(const std::vector<RecordRef>& people) {
    if (people.empty()) return;
    std::map<ABRecordID, AddressBookRecord*> byID;
    for (const RecordRef& person : people) byID.emplace(person->id_, person.get());
    // The people come in id order: their rows lie between the first id and the last.
    const std::int64_t first = people.front()->id_;
    // The range may take in people who are not in the batch: for ids 3, 7 and 9 it also returns
    // rows of person 5, which the lookups in byID discard.
    const std::int64_t last = people.back()->id_;

    auto values = database_->prepare("SELECT person, property, text, number FROM person_value WHERE person BETWEEN ? AND ?");
    values->bind(1, first).bind(2, last);
    while (values->step()) {
        auto person = byID.find(static_cast<ABRecordID>(values->integer(0)));
        auto property = static_cast<ABPropertyID>(values->integer(1));
        ABPropertyType type = AB::propertyType(AB::kPersonType, property);
        // Rows are used only if the property is known for people and holds a single value;
        // multi-values come from person_entry below.
        if (person == byID.end() || type == AB::kInvalidPropertyType || AB::isMultiValueType(type)) continue;
        person->second->values_[property] = scalarOf(type, *values, 2);
    }
    auto entries = database_->prepare(
        "SELECT person, property, identifier, label, text, number, dictionary FROM person_entry"
        " WHERE person BETWEEN ? AND ? ORDER BY person, property, position");
    entries->bind(1, first).bind(2, last);
    while (entries->step()) {
        auto person = byID.find(static_cast<ABRecordID>(entries->integer(0)));
        auto property = static_cast<ABPropertyID>(entries->integer(1));
        ABPropertyType type = AB::propertyType(AB::kPersonType, property);
        if (person == byID.end() || !AB::isMultiValueType(type)) continue;
        // The first entry of a property creates an empty slot here, and the next line puts a
        // MultiValue in it. Later entries of the same property find that object and add to it, in
        // the order of their positions.
        Value& slot = person->second->values_[property];
        if (!slot.objectAs<MultiValue>()) slot = Value(ObjectRef(std::make_shared<MultiValue>(type)));
        // Dictionaries have a column of their own, 6; other entries use the pair 4 (text) and 5
        // (number).
        Value value = type == AB::kMultiDictionaryPropertyType ? PropertyList::valueFromData(entries->blob(6))
                                                               : scalarOf(type, *entries, 4);
        // The stored identifier is handed back with the entry rather than a new one being made, so
        // a caller can still find an entry by it after a reload.
        slot.objectAs<MultiValue>()->restore(
            {static_cast<ABMultiValueIdentifier>(entries->integer(2)), entries->text(3), std::move(value)});
    }
}

// Replaces all of a person's rows instead of working out differences, so a property or entry
// removed in memory disappears from the store without being tracked. Between the deletes and the
// inserts the person has no values, which is why this must run inside the transaction of save().
// For a new person the deletes match nothing.
bool AddressBookDatabase::writeValues(const AddressBookRecord& person, ABRecordID id) {
    for (const char* clear : {"DELETE FROM person_value WHERE person = ?", "DELETE FROM person_entry WHERE person = ?"})
        if (!database_->prepare(clear)->bind(1, std::int64_t{id}).run()) return false;
    auto value = database_->prepare("INSERT INTO person_value (person, property, text, number) VALUES (?, ?, ?, ?)");
    auto entry = database_->prepare(
        "INSERT INTO person_entry (person, property, position, identifier, label, text, number, dictionary)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const auto& [property, stored] : person.values_) {
        auto multi = stored.objectAs<MultiValue>();
        if (!multi) {
            value->reset();
            value->bind(1, std::int64_t{id}).bind(2, std::int64_t{property});
            bindScalar(*value, 3, stored);
            if (!value->run()) return false;
            continue;
        }
        // Positions start again at 0 for each property: three phone numbers get 0, 1 and 2. They
        // record the order of the entries, while the identifier names an entry wherever it stands.
        std::int64_t position = 0;
        for (const MultiValue::Entry& item : multi->entries()) {
            entry->reset();
            entry->bind(1, std::int64_t{id}).bind(2, std::int64_t{property}).bind(3, position++);
            entry->bind(4, std::int64_t{item.identifier}).bindOptional(5, item.label);
            if (item.value.isDict()) {
                entry->bindNull(6).bindNull(7).bind(8, PropertyList::dataFromValue(item.value).value_or(Bytes{}));
            } else {
                // Fills parameters 6 and 7, text and number, leaving 8 for the dictionary. The
                // branch above does the opposite.
                bindScalar(*entry, 6, item.value);
                entry->bindNull(8);
            }
            if (!entry->run()) return false;
        }
    }
    return true;
}

// Stores the picture row first, to get or confirm the id, then the dates and values. On success id
// holds the stored id, or is left as it was if a changed person no longer has a row.
bool AddressBookDatabase::writePerson(AddressBookRecord& person, bool added, double now, ABRecordID& id) {
    std::unique_ptr<SqliteStatement> statement;
    if (added) {
        statement = database_->prepare("INSERT INTO person (image) VALUES (?)");
    } else {
        statement = database_->prepare("UPDATE person SET image = ? WHERE id = ?");
        statement->bind(2, std::int64_t{person.id_});
    }
    // The picture is parameter 1 in both statements, so this line serves the insert and the update
    // alike.
    person.image_ ? statement->bind(1, *person.image_) : statement->bindNull(1);
    if (!statement->run()) return false;
    // SQLite counts a matched row even if its image stays the same, so zero means that no person
    // has this id. Returning true lets the rest of the save go on, and stopping here keeps
    // writeValues from adding rows for a person who is gone.
    if (!added && database_->changes() == 0) return true;  // removed by another handle meanwhile
    // The row id must be read before writeValues runs, as its inserts replace the connection's
    // last row id.
    id = added ? static_cast<ABRecordID>(database_->lastInsertRowId()) : person.id_;
    // A creation date already set, for instance by an import, is kept; the modification date is
    // overwritten at each save. Both go into values_ before writeValues so that they are stored
    // with the rest.
    if (added && !person.values_.count(AB::kPersonCreationDateProperty))
        person.values_[AB::kPersonCreationDateProperty] = Date{now};
    person.values_[AB::kPersonModificationDateProperty] = Date{now};
    return writeValues(person, id);
}

bool AddressBookDatabase::writeGroup(AddressBookRecord& group, bool added, ABRecordID& id) {
    Value name = group.copyValue(AB::kGroupNameProperty);
    std::unique_ptr<SqliteStatement> statement;
    if (added) {
        statement = database_->prepare("INSERT INTO contact_group (name, source) VALUES (?, ?)");
        // The source is written only when the group is inserted; the update below changes the name
        // alone.
        statement->bind(2, std::int64_t{group.source_});
    } else {
        statement = database_->prepare("UPDATE contact_group SET name = ? WHERE id = ?");
        statement->bind(2, std::int64_t{group.id_});
    }
    name.isString() ? statement->bind(1, name.string()) : statement->bindNull(1);
    if (!statement->run()) return false;
    // As in writePerson, no matched row means the group is gone, and its members are not written
    // either.
    if (!added && database_->changes() == 0) return true;
    id = added ? static_cast<ABRecordID>(database_->lastInsertRowId()) : group.id_;
    return writeMembers(group, id);
}

bool AddressBookDatabase::writeMembers(const AddressBookRecord& group, ABRecordID id) {
    if (!database_->prepare("DELETE FROM group_member WHERE grp = ?")->bind(1, std::int64_t{id}).run()) return false;
    // A member that no handle has saved, or that another has removed, is left out.
    auto insert = database_->prepare(
        "INSERT INTO group_member (grp, person, position) SELECT ?, ?, ? WHERE EXISTS"
        " (SELECT 1 FROM person WHERE id = ?)");
    std::int64_t position = 0;
    for (const HeldRecord& member : group.members_) {
        const ABRecordID person = member.id();
        if (person == AB::kInvalidRecordID) continue;
        insert->reset();
        // The position advances even if the person is then left out. Members 4, 5 and 6 with 5
        // deleted are stored at 0 and 2; the gap is harmless because loading only sorts by
        // position.
        insert->bind(1, std::int64_t{id}).bind(2, std::int64_t{person}).bind(3, position++);
        insert->bind(4, std::int64_t{person});
        if (!insert->run()) return false;
    }
    return true;
}

bool AddressBookDatabase::save(const std::vector<RecordRef>& added, const std::vector<RecordRef>& changed,
                               const std::vector<RecordRef>& removed, ErrorRef* error) {
    // One clock reading serves the whole save, so all people written together carry the same
    // modification date.
    double now = secondsNow();
    // Remembers which records were given an id in this transaction, so that exactly those can be
    // reset. The raw pointers stay valid because the caller's list holds the records.
    std::map<AddressBookRecord*, ABRecordID> newIDs;
    auto saved = database_->transaction(
        [&] {
            // Removals come first, so that the check in writeMembers no longer finds a person
            // deleted in this same save. Deleting an id that has no row is not an error.
            for (const RecordRef& record : removed) {
                const char* sql = record->type_ == AB::kPersonType ? "DELETE FROM person WHERE id = ?"
                                                                  : "DELETE FROM contact_group WHERE id = ?";
                if (!database_->prepare(sql)->bind(1, std::int64_t{record->id_}).run()) return false;
            }
            // People first, so that the groups find their new members' ids.
            for (AB::RecordType type : {AB::kPersonType, AB::kGroupType}) {
                // The resulting order is added people, changed people, added groups, changed
                // groups. Returning false anywhere in here makes the whole save fail.
                for (const auto* list : {&added, &changed}) {
                    for (const RecordRef& record : *list) {
                        if (record->type_ != type) continue;
                        ABRecordID id = record->id_;
                        bool isNew = list == &added;
                        bool written = type == AB::kPersonType ? writePerson(*record, isNew, now, id)
                                                               : writeGroup(*record, isNew, id);
                        if (!written) return false;
                        if (isNew) {
                            newIDs[record.get()] = id;
                            record->id_ = id;  // taken back below when the transaction fails
                        }
                    }
                }
            }
            return true;
        },
        error);
    // If two people had received 12 and 13 before a group failed, both go back to kInvalidRecordID
    // and can be added again by a later save.
    if (!saved)
        for (const auto& [record, id] : newIDs) record->id_ = AB::kInvalidRecordID;
    return saved;
}

}  // namespace velora::platform::stores
