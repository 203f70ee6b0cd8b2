#pragma once

#include <cstdint>

namespace velora::platform {

// The revision an Archivable object reports (archiveRevision): a number no
// other object of the process gets, renewed at every change. A copy keeps
// it, as it holds the same content. Thread-safe numbering; one instance
// belongs to its object's thread.
class ArchiveRevision {
public:
    ArchiveRevision() : value_(next()) {}

    std::uint64_t value() const { return value_; }
    void renew() { value_ = next(); }

private:
    static std::uint64_t next();

    std::uint64_t value_;
};

}  // namespace velora::platform
