/*
 * Answers questions about one entry's phone numbers, treating a missing list like an empty one.
 */
#include "Classes/contacts/book/contactpeople.h"

#include <algorithm>

#include "Classes/contacts/book/ToolSet.h"

namespace velora::app {

std::string contactpeople::Cell() const {
    return cellsArray && !cellsArray->empty() ? cellsArray->front() : std::string();
}

std::int32_t contactpeople::cellType() const { return cellsArray && !cellsArray->empty() ? 1 : 0; }

int contactpeople::hasCell(const std::string& number) const {
    if (!cellsArray) return -1;
    auto found = std::find(cellsArray->begin(), cellsArray->end(), number);
    // The shift by one makes positions start at 1: in {A, B}, B is found at offset 1 and gives 2.
    return found == cellsArray->end() ? -1 : static_cast<int>(found - cellsArray->begin()) + 1;
}

std::string contactpeople::replaceString(const std::string& text) { return ToolSet::filterPhoneNumber(text); }

}  // namespace velora::app
