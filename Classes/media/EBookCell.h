#pragma once

#include <memory>
#include <string>

#include "Classes/media/DocTabelCell.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A row of the e-book screen: the documents row's controls and frames.
class EBookCell : public DocTabelCell {
public:
    static std::shared_ptr<EBookCell> create(const std::string& reuseIdentifier = kReuseIdentifier);

private:
    explicit EBookCell(const std::string& reuseIdentifier) : DocTabelCell(reuseIdentifier) {}
};

}  // namespace velora::app
