/*
 * Turns a parsed property list back into the values and objects it was written from. The static
 * readers parse the bytes, check the archive's header, build an unarchiver over its top coder and
 * ask that for the root key. Decoding then recurses through arrays, dictionaries and objects, and
 * each object's factory reads from a child unarchiver over its own keys. A failure yields nil and
 * is kept in error_; a child's error is handed to its parent, so decodeRoot can judge the whole
 * read by the top one.
 */
#include "platform/foundation/KeyedUnarchiver.h"

#include <exception>
#include <limits>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/PropertyList.h"

namespace velora::platform {

namespace {

using Archive = KeyedArchiver;

ErrorRef damaged(const std::string& why) { return Error::make(Archive::kErrorDomain, Archive::kErrorDamaged, "damaged archive: " + why); }

}  // namespace

KeyedUnarchiver::KeyedUnarchiver(DictRef keys, std::optional<Bytes> data, int depth)
    : keys_(std::move(keys)), data_(std::move(data)), depth_(depth) {}

// Gives nullptr, without recording an error, when "keys" is no dictionary or "data" is something
// other than data; the callers word the error. An absent "data" is valid and leaves the slot
// unset. The depth is where the values of this coder start counting.
std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::fromCoder(const Value& coder, int depth) {
    DictRef keys = coder[Archive::kKeysKey].dict();
    Value data = coder[Archive::kDataKey];
    if (!keys || !(data.isNil() || data.isData())) return nullptr;
    std::optional<Bytes> slot;
    if (data.isData()) slot = data.data();
    return std::unique_ptr<KeyedUnarchiver>(new KeyedUnarchiver(std::move(keys), std::move(slot), depth));
}

std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::forReadingWithData(const Bytes& data, ErrorRef* error) {
    return fromArchive(PropertyList::valueFromData(data, error), error);
}

std::unique_ptr<KeyedUnarchiver> KeyedUnarchiver::fromArchive(const Value& archive, ErrorRef* error) {
    // A nil archive comes from a PropertyList read that was given the same error pointer, so error
    // is left as that read set it.
    if (archive.isNil()) return nullptr;
    bool ours = archive[Archive::kArchiverKey] == Value(Archive::kArchiverName) &&
                archive[Archive::kVersionKey] == Value(Archive::kVersion);
    auto unarchiver = ours ? fromCoder(archive[Archive::kTopKey], 0) : nullptr;
    if (!unarchiver && error) *error = damaged("not a keyed archive of a known version");
    return unarchiver;
}

Value KeyedUnarchiver::unarchiveObjectWithData(const Bytes& data, const std::string& rootKey, ErrorRef* error) {
    return decodeRoot(forReadingWithData(data, error), rootKey, error);
}

Value KeyedUnarchiver::unarchiveObjectWithFile(const std::string& path, const std::string& rootKey, ErrorRef* error) {
    return decodeRoot(fromArchive(PropertyList::readFromFile(path, error), error), rootKey, error);
}

Value KeyedUnarchiver::unarchiveObjectOfClassesWithFile(const std::set<std::string>& classNames,
                                                        const std::string& path, const std::string& rootKey,
                                                        ErrorRef* error) {
    auto unarchiver = fromArchive(PropertyList::readFromFile(path, error), error);
    // Building the unarchiver runs no factory, so setting the classes here, before decodeRoot, is
    // early enough to cover the root object too.
    if (unarchiver) unarchiver->allowedClasses_ = std::make_shared<const std::set<std::string>>(classNames);
    return decodeRoot(std::move(unarchiver), rootKey, error);
}

Value KeyedUnarchiver::decodeRoot(std::unique_ptr<KeyedUnarchiver> unarchiver, const std::string& rootKey,
                                  ErrorRef* error) {
    if (!unarchiver) return Value();
    Value root;
    try {
        // Factories run inside this call. What they throw becomes a recorded error, unless an
        // earlier failure is already held, which then stays.
        root = unarchiver->decodeObjectForKey(rootKey);
    } catch (const std::exception& exception) {
        unarchiver->fail(format("decoding threw: %s", exception.what()));
    }
    // A missing key is no failure to decodeObjectForKey, but a root must exist, so a nil root
    // without an error gets one here.
    if (root.isNil() && !unarchiver->error_) unarchiver->fail(format("no object under \"%@\"", rootKey));
    if (!unarchiver->error_) return root;
    if (error) *error = unarchiver->error_;
    return Value();
}

// Keeps the first failure, since later ones are often its consequences. Returning nil lets a
// decoding step report and give up in one statement.
Value KeyedUnarchiver::fail(std::string why) {
    if (!error_) error_ = damaged(why);
    return Value();
}

bool KeyedUnarchiver::containsValueForKey(const std::string& key) const { return keys_->contains(key); }

// Starts at depth_ rather than 0, so values read by a nested object's factory go on counting from
// that object's level.
Value KeyedUnarchiver::decodeObjectForKey(const std::string& key) { return decoded(keys_->get(key), depth_); }

// Nil stands for both an absent key and a wrong type; only the latter records an error. The
// callers' conversions then make 0 or NO of it.
Value KeyedUnarchiver::number(const std::string& key) {
    Value value = keys_->get(key);
    if (value.isNil() || value.isNumber()) return value;
    return fail(format("\"%@\" is not a number", key));
}

std::int32_t KeyedUnarchiver::decodeInt32ForKey(const std::string& key) {
    Value value = number(key);
    std::int64_t wide = value.longLongValue();
    // The type is tested besides the range: a real such as 3.0 is refused although its whole part
    // would fit. The integer 2147483648 is one above the 32-bit maximum and fails on range.
    bool fits = value.type() != Value::Type::Double && value.type() != Value::Type::UInt &&
                wide >= std::numeric_limits<std::int32_t>::min() && wide <= std::numeric_limits<std::int32_t>::max();
    // Nil passes here as 0, so an absent key is not reported as an integer that does not fit.
    if (value.isNil() || fits) return static_cast<std::int32_t>(wide);
    fail(format("\"%@\" does not fit 32 bits", key));
    return 0;
}

std::int64_t KeyedUnarchiver::decodeInt64ForKey(const std::string& key) {
    Value value = number(key);
    if (value.type() != Value::Type::Double && value.type() != Value::Type::UInt) return value.longLongValue();
    fail(format("\"%@\" does not fit 64 bits", key));
    return 0;
}

bool KeyedUnarchiver::decodeBoolForKey(const std::string& key) { return number(key).boolValue(); }
float KeyedUnarchiver::decodeFloatForKey(const std::string& key) { return number(key).floatValue(); }
double KeyedUnarchiver::decodeDoubleForKey(const std::string& key) { return number(key).doubleValue(); }
std::optional<Bytes> KeyedUnarchiver::decodeDataObject() { return data_; }

Value KeyedUnarchiver::decoded(const Value& encoded, int depth) {
    // Arrays, dictionaries and objects all add to the depth. With a root array at depth 0, a
    // scalar inside 64 nested arrays is decoded at depth 64 and passes; inside 65 it fails. This
    // bounds the recursion on a damaged archive.
    if (depth > Archive::kMaximumDepth) return fail("objects nested too deeply");
    // Containers and objects are both written as dictionaries marked with a kind, so a dictionary
    // is never returned as it stands, whereas a scalar is.
    if (encoded.isDict()) return decodedContainer(*encoded.dict(), depth);
    if (!encoded.isArray()) return encoded;
    auto array = Array::make();
    for (const Value& item : *encoded.array()) {
        Value value = decoded(item, depth + 1);
        // One item that cannot be decoded drops the whole array; skipping it would shift the
        // positions of those after it.
        if (value.isNil()) return Value();
        array->push(std::move(value));
    }
    return array;
}

Value KeyedUnarchiver::decodedContainer(const Dict& encoded, int depth) {
    Value kind = encoded.get(Archive::kKindKey);
    if (kind == Value(Archive::kKindNull)) return Value::null();
    if (kind == Value(Archive::kKindDict)) return decodedDict(encoded, depth);
    if (kind == Value(Archive::kKindObject)) return decodedObject(encoded, depth);
    return fail(format("unknown kind %@", kind));
}

Value KeyedUnarchiver::decodedDict(const Dict& encoded, int depth) {
    DictRef entries = encoded.get(Archive::kEntriesKey).dict();
    if (!entries) return fail("a dictionary without entries");
    auto dict = Dict::make();
    // The entries sit in a dictionary of their own, so an archived key that happens to be "$kind"
    // is an ordinary entry and is not taken for the marker.
    for (const auto& [key, item] : *entries) {
        Value value = decoded(item, depth + 1);
        if (value.isNil()) return Value();
        dict->set(key, std::move(value));
    }
    return dict;
}

Value KeyedUnarchiver::decodedObject(const Dict& encoded, int depth) {
    std::string className = encoded.get(Archive::kClassKey).string();
    // The child counts from depth + 1, which keeps the limit in force through chains of objects.
    auto coder = fromCoder(encoded.get(Archive::kCoderKey), depth + 1);
    if (!coder) return fail(format("object of class \"%@\" without its coder", className));
    if (!Archivable::isRegistered(className)) return fail(format("no class \"%@\" is registered", className));
    // An unset list admits each registered class, while an empty set admits none. The test comes
    // before instantiate, so a refused class runs no factory code.
    if (allowedClasses_ && !allowedClasses_->contains(className)) {
        return fail(format("class \"%@\" is not allowed here", className));
    }
    // Must precede instantiate: the factory decodes its nested objects through this coder, and
    // without the list they could be of other classes.
    coder->allowedClasses_ = allowedClasses_;
    auto object = Archivable::instantiate(className, *coder);
    // Looked at before the object itself, because a factory may return one although a read failed,
    // for instance after taking a mistyped number as 0. Such an object is dropped and the child's
    // error moves up.
    if (coder->error_) {
        if (!error_) error_ = coder->error_;
        return Value();
    }
    return object ? Value(object) : fail(format("\"%@\" refused its archived content", className));
}

}  // namespace velora::platform
