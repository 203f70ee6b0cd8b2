#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/AppendingFile.h"
#include "platform/foundation/Value.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The changes made to a transfer queue since its archive was last written
// whole, in a file beside it ("<archive>.journal"): a header naming the
// archive it continues (its length and checksum), then one frame per
// change (length, checksum, the change as a keyed archive). The file is
// made by the first change after begin(). A frame cut short or damaged, as
// a crash in the middle of an append leaves it, ends the journal there; a
// journal naming another archive (a whole write came after it) is never
// applied. Main thread.
class TransferQueueJournal {
public:
    static constexpr const char* kSuffix = ".journal";

    // The journal beside the archive at `archivePath`.
    explicit TransferQueueJournal(const std::string& archivePath);

    // The journal of a fresh start after the archive of these bytes: the
    // one beside it goes.
    void begin(std::string_view archive);
    // Whether the change is in the file system.
    bool append(const Value& change);
    // Whether every change appended is durable.
    bool sync() { return file_->sync(); }
    // Changes appended since begin().
    std::uint64_t count() const { return count_; }
    std::uint64_t size() const { return file_->size(); }

    // The changes of the journal beside `archivePath` that continue the
    // archive of these bytes, in order, up to the first frame not written
    // whole; none when it continues another archive or there is none.
    static std::vector<Value> read(const std::string& archivePath, std::string_view archive);
    static void remove(const std::string& archivePath);

private:
    std::string archivePath_;
    std::unique_ptr<AppendingFile> file_;
    std::string header_;
    std::uint64_t count_ = 0;
};

}  // namespace velora::app
