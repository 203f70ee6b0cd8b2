/*
 * Builds an e-book row in two steps, construction and then build(), before handing it out.
 */
#include "Classes/media/EBookCell.h"

#include "Classes/Namespace.h"

namespace velora::app {

std::shared_ptr<EBookCell> EBookCell::create(const std::string& reuseIdentifier) {
    std::shared_ptr<EBookCell> cell(new EBookCell(reuseIdentifier));
    cell->build();
    return cell;
}

}  // namespace velora::app
