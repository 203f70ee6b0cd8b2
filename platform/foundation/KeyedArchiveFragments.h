#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace velora::platform {

class Object;

// The written form of archived objects that tell when they change
// (Archivable::archiveRevision), kept from one write of an archive to the
// next, so that an unchanged object is not encoded again. A form is found by
// the object, its place in the archive and its revision; the forms the last
// write did not use are dropped. One thread at a time.
class KeyedArchiveFragments {
public:
    // Nullptr when the object at this place has no form of this revision.
    const std::string* find(const Object& object, int depth, int level, std::uint64_t revision);
    void keep(const Object& object, int depth, int level, std::uint64_t revision, std::string text);
    // After a whole archive was written.
    void dropUnused();
    std::size_t size() const { return forms_.size(); }

private:
    using Place = std::tuple<const Object*, int, int>;
    struct Form {
        std::uint64_t revision = 0;
        std::string text;
        bool used = false;
    };
    std::map<Place, Form> forms_;
};

}  // namespace velora::platform
