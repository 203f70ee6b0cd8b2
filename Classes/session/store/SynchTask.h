#pragma once

#include <string>

#include "Classes/session/store/SynchTaskEntity.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The record class of "SynchTaskEntity" in "QuindlePlanCoreData".
class SynchTask : public SynchTaskEntity {
public:
    using SynchTaskEntity::SynchTaskEntity;

    static std::string entityName() { return "SynchTaskEntity"; }
    static std::string modelName() { return "QuindlePlanCoreData"; }
};

}  // namespace velora::app
