#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "Classes/contacts/sync/InitData.h"
#include "Classes/contacts/book/Owner.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Reads the init values out of a step-0 reply and keeps them in the
// contact-sync Owner. Thread-safe (the owner passed belongs to the caller).
class InitStrParseEngine {
public:
    InitStrParseEngine() = delete;

    // The "session=", "uuid=" and "enableSync=" lines after "BEGIN:RSP\n";
    // none when the reply has no such section.
    static std::optional<InitData> parseInitStr(std::string_view reply);
    // Into the owner given; without one into a new owner, which becomes the
    // shared one when GlobalDataManager holds none yet.
    static void saveToOwer(std::shared_ptr<Owner> owner, const InitData& initData);
};

}  // namespace velora::app
