#include "platform/foundation/KeyedArchiver.h"

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"

namespace velora::platform {

void KeyedArchiver::encodeObject(const Value& value, const std::string& key) {
    if (!value.isNil()) keys_->set(key, encoded(value, depth_));
}

void KeyedArchiver::encodeInt32(std::int32_t value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeInt64(std::int64_t value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeBool(bool value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeFloat(float value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeDouble(double value, const std::string& key) { keys_->set(key, value); }
void KeyedArchiver::encodeDataObject(const Bytes& data) { data_ = data; }

void KeyedArchiver::refuse(std::string why) {
    if (!error_) error_ = Error::make(kErrorDomain, kErrorUnarchivable, std::move(why));
}

Value KeyedArchiver::encoded(const Value& value, int depth) {
    if (depth > kMaximumDepth) {
        refuse("the archived objects are nested too deeply (a cycle?)");
        return Value();
    }
    switch (value.type()) {
        case Value::Type::Null: return Dict::make({{kKindKey, kKindNull}});
        case Value::Type::Object: return encodedObject(value.object(), depth);
        case Value::Type::Dict: return encodedDict(*value.dict(), depth);
        case Value::Type::Array: {
            auto array = Array::make();
            for (const Value& item : *value.array()) array->push(encoded(item, depth + 1));
            return array;
        }
        default: return value;
    }
}

Value KeyedArchiver::encodedDict(const Dict& dict, int depth) {
    auto entries = Dict::make();
    for (const auto& [key, item] : dict) entries->set(key, encoded(item, depth + 1));
    return Dict::make({{kKindKey, kKindDict}, {kEntriesKey, entries}});
}

Value KeyedArchiver::encodedObject(const ObjectRef& object, int depth) {
    auto archivable = std::dynamic_pointer_cast<Archivable>(object);
    if (!archivable) {
        refuse(format("%@ cannot be archived", object->description()));
        return Value();
    }
    KeyedArchiver nested(depth + 1);
    archivable->encodeWithCoder(nested);
    if (nested.error_) refuse(nested.error_->localizedDescription());
    return Dict::make({{kKindKey, kKindObject}, {kClassKey, archivable->archiveClassName()}, {kCoderKey, nested.coder()}});
}

DictRef KeyedArchiver::coder() const {
    auto coder = Dict::make({{kKeysKey, keys_}});
    if (data_) coder->set(kDataKey, *data_);
    return coder;
}

std::optional<Bytes> KeyedArchiver::encodedData(ErrorRef* error) const {
    if (error_) {
        if (error) *error = error_;
        return std::nullopt;
    }
    auto archive = Dict::make({{kArchiverKey, kArchiverName}, {kVersionKey, kVersion}, {kTopKey, coder()}});
    return PropertyList::dataFromValue(Value(archive), error);
}

bool KeyedArchiver::writeToFile(const std::string& path, ErrorRef* error) const {
    auto data = encodedData(error);
    return data && FileManager::defaultManager().writeAtomically(path, *data, error);
}

std::optional<Bytes> KeyedArchiver::archivedDataWithRootObject(const Value& root, const std::string& rootKey,
                                                               ErrorRef* error) {
    KeyedArchiver archiver;
    archiver.encodeObject(root, rootKey);
    return archiver.encodedData(error);
}

bool KeyedArchiver::archiveRootObject(const Value& root, const std::string& path, const std::string& rootKey,
                                      ErrorRef* error) {
    KeyedArchiver archiver;
    archiver.encodeObject(root, rootKey);
    return archiver.writeToFile(path, error);
}

}  // namespace velora::platform
