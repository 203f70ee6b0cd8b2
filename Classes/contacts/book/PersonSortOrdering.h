#pragma once

#include <vector>

#include "platform/stores/AddressBookRecord.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The orders in which the platform lists people by name.
enum class PersonSortOrdering { ByFirstName = 0, ByLastName = 1 };

// The user's ordering: this system has no setting for it, so people are
// listed by first name, as the platform's default is.
inline constexpr PersonSortOrdering kUserPersonSortOrdering = PersonSortOrdering::ByFirstName;

// Sorts people as the platform's person-by-name comparison does: by the
// localized comparison of first then last name (or last then first), a
// person without either by its composite name. Stable. Thread-safe on
// records that belong to the calling thread.
void sortPeopleByName(std::vector<RecordRef>& people, PersonSortOrdering ordering);

}  // namespace velora::app
