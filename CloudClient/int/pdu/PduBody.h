#pragma once

#include <map>
#include <string>
#include <vector>

#include "CloudClient/int/pdu/PduPart.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// One multipart MMS body: its parts in order and four maps from the UTF-8
// text of a part's content id, content location, name and file name to the
// part (a later part with the same key replaces an earlier one in its map).
// Belongs to the caller of the decoder; one thread at a time.
class PduBody {
public:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    // Enters the part in the maps and appends it; nothing for no part.
    bool addPart(const PduPartRef& part);
    // Enters the part in the maps and inserts it at the index (at most the count).
    void addPart(std::size_t index, const PduPartRef& part);

    PduPartRef getPart(std::size_t index) const { return index < mParts_.size() ? mParts_[index] : nullptr; }
    const std::vector<PduPartRef>& getAllParts() const { return mParts_; }
    std::size_t getPartsNum() const { return mParts_.size(); }
    // The part's place in the list, kNotFound when it is not there.
    std::size_t getPartIndex(const PduPartRef& part) const;
    // Takes the part at the index out of the list, where the maps keep it;
    // nothing past the end.
    PduPartRef removePart(std::size_t index);
    // Empties the list; the maps keep their entries.
    void removeAll() { mParts_.clear(); }

    PduPartRef getPartByContentId(const std::string& id) const { return find(mPartMapByContentId_, id); }
    PduPartRef getPartByContentLocation(const std::string& location) const {
        return find(mPartMapByContentLocation_, location);
    }
    PduPartRef getPartByName(const std::string& name) const { return find(mPartMapByName_, name); }
    PduPartRef getPartByFileName(const std::string& fileName) const { return find(mPartMapByFileName_, fileName); }

private:
    using PartMap = std::map<std::string, PduPartRef>;

    std::vector<PduPartRef> mParts_;
    PartMap mPartMapByContentId_;
    PartMap mPartMapByContentLocation_;
    PartMap mPartMapByName_;
    PartMap mPartMapByFileName_;

    void putPartToMaps(const PduPartRef& part);
    static PduPartRef find(const PartMap& map, const std::string& key);
};

}  // namespace velora::cloud
