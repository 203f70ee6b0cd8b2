/*
 * Keeps message parts in an ordered list and indexes them by text keys for direct lookup. Both
 * addPart() forms read a part's keys once, through putPartToMaps(), before it joins the list.
 * Index and count calls see the list alone and key lookups see the maps alone, so after a removal
 * the two can give different answers for one part.
 */
#include "CloudClient/int/pdu/PduBody.h"

#include <algorithm>

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

void enter(std::map<std::string, PduPartRef>& map, const std::optional<Bytes>& key, const PduPartRef& part) {
    // A part without this key is left out of the map, while an empty key is entered under the
    // empty string.
    if (key) map[std::string(key->begin(), key->end())] = part;
}

}  // namespace

bool PduBody::addPart(const PduPartRef& part) {
    if (!part) {
        ZZLOG_INFO("throw new NullPointerException()");
        return false;
    }
    putPartToMaps(part);
    mParts_.push_back(part);
    return true;
}

void PduBody::addPart(std::size_t index, const PduPartRef& part) {
    if (!part) {
        ZZLOG_INFO("throw new NullPointerException()");
        return;
    }
    putPartToMaps(part);
    // The index is clamped, so with 3 parts an index of 9 becomes 3 and the part is appended.
    mParts_.insert(mParts_.begin() + static_cast<std::ptrdiff_t>(std::min(index, mParts_.size())), part);
}

std::size_t PduBody::getPartIndex(const PduPartRef& part) const {
    const auto found = std::find(mParts_.begin(), mParts_.end(), part);
    return found == mParts_.end() ? kNotFound : static_cast<std::size_t>(found - mParts_.begin());
}

PduPartRef PduBody::removePart(std::size_t index) {
    if (index >= mParts_.size()) return nullptr;
    // Copied before the erase, which destroys or overwrites the list's own slot.
    PduPartRef removed = mParts_[index];
    mParts_.erase(mParts_.begin() + static_cast<std::ptrdiff_t>(index));
    return removed;
}

void PduBody::putPartToMaps(const PduPartRef& part) {
    enter(mPartMapByContentId_, part->getContentId(), part);
    enter(mPartMapByContentLocation_, part->getContentLocation(), part);
    enter(mPartMapByName_, part->getName(), part);
    enter(mPartMapByFileName_, part->getFilename(), part);
}

PduPartRef PduBody::find(const PartMap& map, const std::string& key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

}  // namespace velora::cloud
