#pragma once

#include <functional>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/KeyedArchiver.h"
#include "support/system/Namespace.h"

namespace velora::testsupport {

// An archive entry written under another class's name with whatever keys a
// test chooses, to feed readers the archives a damaged or hostile file holds.
class ForgedArchiveRecord : public Archivable {
public:
    using Encoder = std::function<void(KeyedArchiver& coder)>;

    ForgedArchiveRecord(std::string className, Encoder encoder)
        : className_(std::move(className)), encoder_(std::move(encoder)) {}

    std::string archiveClassName() const override { return className_; }
    void encodeWithCoder(KeyedArchiver& coder) const override { encoder_(coder); }

    // The archive of one forged record under the root key.
    static Bytes archive(std::string className, Encoder encoder);

private:
    std::string className_;
    Encoder encoder_;
};

}  // namespace velora::testsupport
