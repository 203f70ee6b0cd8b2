/*
 * Collects values under keys and writes them out as a property list. Encoding only stores values;
 * an object among them is encoded when the writing reaches it, by a nested archiver whose keys are
 * written straight away. The writing methods call each other recursively and share one Output,
 * which holds the text and the first refusal. They pass along two counts: depth, the nesting of
 * the archived values, and level, the nesting of the property list itself. Text is returned only
 * if neither the archiver nor the writer reported a problem.
 */
#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListWriter.h"

namespace velora::platform {

namespace {

constexpr const char* kTooDeep = "the archived objects are nested too deeply (a cycle?)";

}  // namespace

// The archive's text while it is written, the first thing that could not be
// archived, and the forms kept from earlier writes.
struct KeyedArchiver::Output {
    PropertyListWriter writer;
    // Null when no forms are kept between writes; objects are then encoded anew.
    KeyedArchiveFragments* fragments = nullptr;
    std::string problem;

    void refuse(std::string why) {
        if (problem.empty()) problem = std::move(why);
    }
    bool failed() const { return !problem.empty() || writer.failed(); }
};

void KeyedArchiver::encodeObject(const Value& value, const std::string& key) {
    // Nil leaves its key out altogether. Inside an array or dictionary it is written as a marker
    // instead, which keeps its place.
    if (value.isNil()) return;
    if (depth_ > kMaximumDepth) refuse(kTooDeep);
    keys_->set(key, value);
}

void KeyedArchiver::encodeInt32(std::int32_t value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeInt64(std::int64_t value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeBool(bool value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeFloat(float value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeDouble(double value, const std::string& key) { keys_->set(key, value); }
// An archiver holds one such block, without a key; a later call replaces it.
void KeyedArchiver::encodeDataObject(const Bytes& data) { data_ = data; }

void KeyedArchiver::refuse(std::string why) {
    // Keeps the first reason; later ones are often only its consequences.
    if (!error_) error_ = Error::make(kErrorDomain, kErrorUnarchivable, std::move(why));
}

void KeyedArchiver::writeCoder(Output& output, int level) const {
    // Hands a refusal made during encoding to the shared Output, since archiveText looks for
    // problems there.
    if (error_) output.refuse(error_->localizedDescription());
    PropertyListWriter& writer = output.writer;
    writer.beginDict(level, false);
    writer.key(kKeysKey, level + 1);
    // A dictionary begun as empty needs no endDict, so only a filled one is ended below.
    writer.beginDict(level + 1, keys_->empty());
    if (!keys_->empty()) {
        for (const auto& [key, value] : *keys_) {
            writer.key(key, level + 2);
            // Values directly under a key have the coder's own depth. With depth 3, an array is
            // written at 3, its items at 4, and an object among them is encoded by a coder of
            // depth 5.
            writeEncoded(output, value, depth_, level + 2);
            // Leaves the dictionaries open; the unfinished text is never returned, because
            // archiveText checks for the failure.
            if (output.failed()) return;
        }
        writer.endDict(level + 1);
    }
    // Tests whether data was set, so empty data is written too.
    if (data_) {
        writer.key(kDataKey, level + 1);
        writer.value(*data_, level + 1);
    }
    writer.endDict(level);
}

// Checks the depth of an item in an array or dictionary before descending into it, so containers
// nested too deeply are refused instead of followed further.
void KeyedArchiver::writeItem(Output& output, const Value& item, int depth, int level) {
    if (depth > kMaximumDepth) output.refuse(kTooDeep);
    else writeEncoded(output, item, depth, level);
}

void KeyedArchiver::writeEncoded(Output& output, const Value& value, int depth, int level) {
    PropertyListWriter& writer = output.writer;
    switch (value.type()) {
        // Property lists have no null, so a dictionary with its kind marked stands for it.
        case Value::Type::Null:
            writer.beginDict(level, false);
            writer.key(kKindKey, level + 1);
            writer.text(kKindNull, level + 1);
            writer.endDict(level);
            return;
        case Value::Type::Object: return writeObject(output, value.object(), depth, level);
        case Value::Type::Dict: return writeDict(output, *value.dict(), depth, level);
        case Value::Type::Array: {
            const Array& array = *value.array();
            writer.beginArray(level, array.empty());
            if (array.empty()) return;
            for (const Value& item : array) {
                writeItem(output, item, depth + 1, level + 1);
                if (output.failed()) return;
            }
            writer.endArray(level);
            return;
        }
        default: writer.value(value, level);
    }
}

// Wraps the entries in a dictionary that names its kind. Null and objects are written as
// dictionaries too, so a bare one could not be told from them, and its keys might clash with the
// markers.
void KeyedArchiver::writeDict(Output& output, const Dict& dict, int depth, int level) {
    PropertyListWriter& writer = output.writer;
    writer.beginDict(level, false);
    writer.key(kKindKey, level + 1);
    writer.text(kKindDict, level + 1);
    writer.key(kEntriesKey, level + 1);
    writer.beginDict(level + 1, dict.empty());
    if (!dict.empty()) {
        for (const auto& [key, item] : dict) {
            writer.key(key, level + 2);
            writeItem(output, item, depth + 1, level + 2);
            if (output.failed()) return;
        }
        writer.endDict(level + 1);
    }
    writer.endDict(level);
}

void KeyedArchiver::writeObject(Output& output, const ObjectRef& object, int depth, int level) {
    const auto* archivable = dynamic_cast<const Archivable*>(object.get());
    if (!archivable) {
        // Nothing is written for the value, which leaves its key or place unfilled; the refusal
        // makes the callers stop.
        output.refuse(format("%@ cannot be archived", object->description()));
        return;
    }
    // An object without a revision cannot tell whether it changed, so it is encoded each time and
    // not kept.
    const auto revision = output.fragments ? archivable->archiveRevision() : std::nullopt;
    if (!revision) return writeObjectCoder(output, *archivable, depth, level);
    // The revision must also change with anything encoded beneath the object, or old text is
    // written again. Objects inside a reused form are not visited, so their own forms stay
    // unmarked and are dropped after this write.
    if (const std::string* form = output.fragments->find(*object, depth, level, *revision)) {
        output.writer.append(*form);
        return;
    }
    // The writer appends, so the object's form is what follows this offset: from 200 to 350, the
    // 150 characters between are kept. After a failure that text is incomplete and must not be
    // kept.
    const std::size_t start = output.writer.out().size();
    writeObjectCoder(output, *archivable, depth, level);
    if (!output.failed()) output.fragments->keep(*object, depth, level, *revision, output.writer.out().substr(start));
}

void KeyedArchiver::writeObjectCoder(Output& output, const Archivable& object, int depth, int level) {
    PropertyListWriter& writer = output.writer;
    KeyedArchiver nested(depth + 1);
    // Fills the nested archiver before the object's dictionary begins; objects it stores are
    // encoded later, inside writeCoder.
    object.encodeWithCoder(nested);
    writer.beginDict(level, false);
    writer.key(kKindKey, level + 1);
    writer.text(kKindObject, level + 1);
    writer.key(kClassKey, level + 1);
    writer.text(object.archiveClassName(), level + 1);
    writer.key(kCoderKey, level + 1);
    nested.writeCoder(output, level + 1);
    writer.endDict(level);
}

std::optional<std::string> KeyedArchiver::archiveText(ErrorRef* error, KeyedArchiveFragments* fragments) const {
    std::string text;
    // The writer fills text, which therefore has to be declared before it and outlive it.
    Output output{PropertyListWriter(text), fragments, {}};
    PropertyListWriter& writer = output.writer;
    writer.beginDocument();
    writer.beginDict(1, false);
    writer.key(kArchiverKey, 2);
    writer.text(kArchiverName, 2);
    writer.key(kVersionKey, 2);
    writer.value(kVersion, 2);
    writer.key(kTopKey, 2);
    writeCoder(output, 2);
    writer.endDict(1);
    writer.endDocument();
    // The archiver's own refusal is reported ahead of a writer failure, which carries the property
    // list's error domain.
    if (!output.problem.empty()) {
        if (error) *error = Error::make(kErrorDomain, kErrorUnarchivable, output.problem);
        return std::nullopt;
    }
    if (writer.failed()) {
        if (error) *error = Error::make(PropertyList::kErrorDomain, PropertyList::kErrorUnwritable, writer.problem());
        return std::nullopt;
    }
    // Only after a full write: a failed one stops early, and forms it never reached would be
    // dropped as unused.
    if (fragments) fragments->dropUnused();
    return text;
}

std::optional<Bytes> KeyedArchiver::encodedData(ErrorRef* error) const {
    auto text = archiveText(error, nullptr);
    if (!text) return std::nullopt;
    return Bytes(text->begin(), text->end());
}

bool KeyedArchiver::writeToFile(const std::string& path, ErrorRef* error) const {
    auto data = encodedData(error);
    // If encoding fails, the file is not touched; error comes from the step that failed.
    return data && FileManager::defaultManager().writeAtomically(path, *data, error);
}

std::optional<Bytes> KeyedArchiver::archivedDataWithRootObject(const Value& root, const std::string& rootKey,
                                                               ErrorRef* error) {
    KeyedArchiver archiver;
    // A nil root is no error: it gives an archive without the root key.
    archiver.encodeObject(root, rootKey);
    return archiver.encodedData(error);
}

std::optional<std::string> KeyedArchiver::archivedTextWithRootObject(const Value& root, const std::string& rootKey,
                                                                     ErrorRef* error,
                                                                     KeyedArchiveFragments* fragments) {
    KeyedArchiver archiver;
    archiver.encodeObject(root, rootKey);
    return archiver.archiveText(error, fragments);
}

bool KeyedArchiver::archiveRootObject(const Value& root, const std::string& path, const std::string& rootKey,
                                      ErrorRef* error, KeyedArchiveFragments* fragments) {
    const auto text = archivedTextWithRootObject(root, rootKey, error, fragments);
    // By now the forms are already updated. They do not depend on the file, so they still serve
    // the next attempt if this write fails.
    return text && FileManager::defaultManager().writeAtomically(path, *text, error);
}

}  // namespace velora::platform
