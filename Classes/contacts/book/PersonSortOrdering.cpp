/*
 * Sorts address book records by name text that is worked out once per person beforehand, so the
 * comparator compares plain strings and reads no record.
 */
#include "Classes/contacts/book/PersonSortOrdering.h"

#include <algorithm>
#include <string>

#include "platform/foundation/Collator.h"

namespace velora::app {

namespace {

std::string propertyString(const RecordRef& person, ABPropertyID property) {
    Value value = person->copyValue(property);
    return value.isString() ? value.string() : std::string();
}

std::string sortKey(const RecordRef& person, PersonSortOrdering ordering) {
    std::string first = propertyString(person, AB::kPersonFirstNameProperty);
    std::string last = propertyString(person, AB::kPersonLastNameProperty);
    if (first.empty() && last.empty()) return person->copyCompositeName().value_or("");
    // The space stays when one part is missing: last name "Li" alone gives the key " Li" by first
    // name.
    return ordering == PersonSortOrdering::ByFirstName ? first + " " + last : last + " " + first;
}

}  // namespace

void sortPeopleByName(std::vector<RecordRef>& people, PersonSortOrdering ordering) {
    std::vector<std::pair<std::string, RecordRef>> keyed;
    keyed.reserve(people.size());
    // std::move is only a cast here; the reference is taken inside emplace_back, after sortKey has
    // returned, so the key is read from a record still in place.
    for (RecordRef& person : people) keyed.emplace_back(sortKey(person, ordering), std::move(person));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return Collator::localizedCompare(a.first, b.first) < 0;
    });
    for (std::size_t i = 0; i < people.size(); ++i) people[i] = std::move(keyed[i].second);
}

}  // namespace velora::app
