/*
 * Fills cloud-file models from reply dictionaries and carries them through keyed archives.
 * modelsOfReply makes the models of a list, and parseFromDictionary fills them, re-decoding the
 * name on the way. encodeWithCoder and the unarchiving constructor mirror each other over the same
 * keys, so a change to one needs the matching change in the other.
 */
#include "Classes/session/content/ContentModel.h"

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/TextEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

// These keys are stored in archives: changing one leaves that field unread in archives written
// before.
constexpr const char* kNameKey = "CONTENTNAME";
constexpr const char* kIDKey = "CONTENTID";
constexpr const char* kDescKey = "CONTENTDESC";
constexpr const char* kSuffixKey = "CONTENTSUFFIX";
constexpr const char* kThumbnailKey = "THUMBNAILURL";
constexpr const char* kBigThumbnailKey = "BIGTHUMBNAILURL";
constexpr const char* kPresentKey = "PRESENTURL";
constexpr const char* kSizeKey = "CONTENTSIZE";
constexpr const char* kTombstonedKey = "TOMBSTONED";

// Runs at static initialisation to tie the archive name to the class; the bool exists just to
// trigger the call.
[[maybe_unused]] const bool kContentModelRegistered = [] {
    Archivable::registerClass<ContentModel>(ContentModel::kArchiveClassName);
    return true;
}();

// An unset text is written as an empty Value, which textOf reads back as unset rather than as "".
Value archived(const std::optional<std::string>& text) { return text ? Value(*text) : Value(); }

}  // namespace

std::string ContentModel::redecodedName(const std::string& name) {
    // For example, the two characters Ã© stand for the bytes C3 A9 and become é; a lone é stands
    // for the byte E9, which is not valid UTF-8, and stays.
    return TextEncoding::latin1TextAsUtf8(name).value_or(name);
}

ArrayRef ContentModel::modelsOfReply(const DictRef& reply) {
    ArrayRef models = Array::make();
    const ArrayRef items = reply ? reply->get("contentList").array() : nullptr;
    if (!items) return models;
    for (const Value& item : *items) {
        // Items that are not dictionaries are skipped, so the result can be shorter than
        // contentList.
        if (DictRef fields = item.dict()) models->push(Value(initFromDictionary<ContentModel>(fields)));
    }
    return models;
}

ContentModel::ContentModel(KeyedUnarchiver& coder) {
    // The name is taken as archived: re-decoding belongs to the reply path, and a second pass
    // could alter a name already decoded.
    setContentName(textOf(coder.decodeObjectForKey(kNameKey)));
    setContentID(textOf(coder.decodeObjectForKey(kIDKey)));
    setContentDesc(textOf(coder.decodeObjectForKey(kDescKey)));
    setContentSuffix(textOf(coder.decodeObjectForKey(kSuffixKey)));
    setThumbnailURL(textOf(coder.decodeObjectForKey(kThumbnailKey)));
    setBigthumbnailURL(textOf(coder.decodeObjectForKey(kBigThumbnailKey)));
    setPresentURL(textOf(coder.decodeObjectForKey(kPresentKey)));
    setContentSize(textOf(coder.decodeObjectForKey(kSizeKey)));
    setTombstoned(coder.decodeInt32ForKey(kTombstonedKey));
}

void ContentModel::parseFromDictionary(const Dict& dict) {
    const auto name = textOf(dict.get("contentName"));
    setContentName(name ? std::optional(redecodedName(*name)) : std::nullopt);
    setContentID(textOf(dict.get("contentID")));
    setContentDesc(textOf(dict.get("contentDesc")));
    setContentSuffix(textOf(dict.get("contentSuffix")));
    setThumbnailURL(textOf(dict.get("thumbnailURL")));
    setBigthumbnailURL(textOf(dict.get("bigthumbnailURL")));
    setUpdateTime(textOf(dict.get("updateTime")));
    setUploadTime(textOf(dict.get("uploadTime")));
    setContentType(dict.get("contentType").intValue());
    setContentOrigin(textOf(dict.get("contentOrigin")));
    setIsShared(textOf(dict.get("isShared")));
    setOpenType(textOf(dict.get("openType")));
    // Kept as text: a number 1024 becomes "1024", and encodeWithCoder stores it in that form.
    setContentSize(textOf(dict.get("contentSize")));
    setETagOprType(textOf(dict.get("ETagOprType")));
    setPresentURL(textOf(dict.get("presentURL")));
    setTombstoned(dict.get("tombstoned").intValue());
}

void ContentModel::encodeWithCoder(KeyedArchiver& coder) const {
    coder.encodeObject(archived(contentName_), kNameKey);
    coder.encodeObject(archived(contentID_), kIDKey);
    coder.encodeObject(archived(contentDesc_), kDescKey);
    coder.encodeObject(archived(contentSuffix_), kSuffixKey);
    coder.encodeObject(archived(thumbnailURL_), kThumbnailKey);
    coder.encodeObject(archived(bigthumbnailURL_), kBigThumbnailKey);
    coder.encodeObject(archived(presentURL_), kPresentKey);
    coder.encodeObject(archived(contentSize_), kSizeKey);
    coder.encodeInt32(tombstoned_, kTombstonedKey);
}

}  // namespace velora::app
