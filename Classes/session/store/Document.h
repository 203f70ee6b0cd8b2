#pragma once

#include <string>

#include "Classes/session/store/DocumentEntity.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The record class of "DocumentEntity" in "QuindlePlanCoreData".
class Document : public DocumentEntity {
public:
    using DocumentEntity::DocumentEntity;

    static std::string entityName() { return "DocumentEntity"; }
    static std::string modelName() { return "QuindlePlanCoreData"; }
};

}  // namespace velora::app
