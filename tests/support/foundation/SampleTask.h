#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Dict.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// An archivable model for archive tests: a field of every coder type, nested
// tasks in an array and in a dictionary, and the unkeyed data slot.
class SampleTask : public Archivable {
public:
    static constexpr const char* kClassName = "SampleTask";
    // Registers the class for decoding (idempotent).
    static void registerClass();

    SampleTask() = default;
    explicit SampleTask(KeyedUnarchiver& coder);

    std::string archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;

    std::string name;
    std::int32_t chunk = 0;
    std::int64_t size = 0;
    bool done = false;
    float progress = 0;
    double rate = 0;
    Value extra;
    ArrayRef children;
    DictRef byName;
    std::optional<Bytes> payload;
};

}  // namespace velora::testsupport
