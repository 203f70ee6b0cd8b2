/*
 * Stores play-list entries in keyed archives, restores them and searches lists of them.
 * Registering the class name leads an unarchiver to decoded, which checks the field types before
 * it builds an entry. The list helpers go through entryAt, so an element of another type is seen
 * as null and not as an entry.
 */
#include "Classes/session/PlayListMusicModel.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/foundation/KeyedArchiver.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// Exists for the side effect of its initialiser, which registers the decoder; nothing reads the
// value.
[[maybe_unused]] const bool kPlayListRegistered = [] {
    Archivable::registerClass(PlayListMusicModel::kArchiveClassName,
                              [](KeyedUnarchiver& coder) { return PlayListMusicModel::decoded(coder); });
    return true;
}();

// Empty for a missing key; nothing for a value that is not text.
std::optional<std::string> archivedText(const Value& value) {
    if (value.isNil()) return std::string();
    if (!value.isString()) return std::nullopt;
    return value.string();
}

// Decides both which sizes decoded accepts and which ones musicSizeBytes converts with
// longLongValue, so the two must keep sharing it.
bool isNumber(const Value& value) {
    return value.type() == Value::Type::Int || value.type() == Value::Type::UInt ||
           value.type() == Value::Type::Double || value.type() == Value::Type::Decimal;
}

}  // namespace

std::shared_ptr<PlayListMusicModel> PlayListMusicModel::decoded(KeyedUnarchiver& coder) {
    const auto name = archivedText(coder.decodeObjectForKey(kNameKey));
    const auto url = archivedText(coder.decodeObjectForKey(kUrlKey));
    const auto time = archivedText(coder.decodeObjectForKey(kUpdateTimeKey));
    Value size = coder.decodeObjectForKey(kSizeKey);
    // A missing size becomes empty text, the same as a new entry's default, and so counts as 0
    // bytes.
    if (size.isNil()) size = Value(std::string());
    // An empty optional here means a value of the wrong type, not a missing key, which has already
    // become empty text.
    if (!name || !url || !time || !(size.isString() || isNumber(size))) return nullptr;
    auto model = std::make_shared<PlayListMusicModel>();
    model->setLocalMusicName(*name);
    model->setLocalMusicUrl(*url);
    model->setMusicSize(std::move(size));
    model->setMusicUpdateTime(*time);
    return model;
}

void PlayListMusicModel::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeObject(localMusicName_, kNameKey);
    coder.encodeObject(localMusicUrl_, kUrlKey);
    coder.encodeObject(musicSize_, kSizeKey);
    coder.encodeObject(musicUpdateTime_, kUpdateTimeKey);
}

bool PlayListMusicModel::isEixtMode(const Array& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto entry = entryAt(list, i);
        if (entry && entry->localMusicName() == name) return true;
    }
    return false;
}

std::shared_ptr<PlayListMusicModel> PlayListMusicModel::entryAt(const Array& list, std::size_t index) {
    return index < list.size() ? list.at(index).objectAs<PlayListMusicModel>() : nullptr;
}

bool PlayListMusicModel::holdsOnlyEntries(const Array& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!entryAt(list, i)) return false;
    }
    return true;
}

std::int64_t PlayListMusicModel::musicSizeBytes() const {
    if (isNumber(musicSize_)) return musicSize_.longLongValue();
    const std::string& text = musicSize_.string();
    std::int64_t bytes = 0;
    // The whole text must be one decimal number that fits 64 bits: "1024" gives 1024, while "1024
    // KB" stops at the space and gives 0, as do empty text and an overflowing number.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    return error == std::errc() && end == text.data() + text.size() ? bytes : 0;
}

}  // namespace velora::app
