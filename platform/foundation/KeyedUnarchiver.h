#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/KeyedArchiver.h"

namespace velora::platform {

// Reads the keyed archives that KeyedArchiver writes (the format is described
// there). Objects are made by the factories registered with Archivable; a
// nested object's factory receives a coder of its own.
//
// A missing key reads as nil, 0, NO or an absent data slot. Anything else
// that does not fit — a damaged or truncated file, a value of the wrong type
// for its reading, an integer out of range, an unregistered class, an
// exception thrown by a factory — is remembered as error(); the static
// readers then answer nil with that Error, so a damaged archive is never
// taken in part. One unarchiver belongs to one thread at a time.
class KeyedUnarchiver {
public:
    // Nil with an error when the archive cannot be read or holds no root.
    static Value unarchiveObjectWithData(const Bytes& data, const std::string& rootKey = KeyedArchiver::kDefaultRootKey,
                                         ErrorRef* error = nullptr);
    static Value unarchiveObjectWithFile(const std::string& path,
                                         const std::string& rootKey = KeyedArchiver::kDefaultRootKey,
                                         ErrorRef* error = nullptr);
    // As unarchiveObjectWithFile, for an archive whose objects, at any depth,
    // must be of the named classes: another class makes it nil with an error
    // before that class's factory runs.
    static Value unarchiveObjectOfClassesWithFile(const std::set<std::string>& classNames, const std::string& path,
                                                  const std::string& rootKey = KeyedArchiver::kDefaultRootKey,
                                                  ErrorRef* error = nullptr);
    // An unarchiver over a whole archive, to read several top-level keys;
    // nullptr with an error when the data is not an archive.
    static std::unique_ptr<KeyedUnarchiver> forReadingWithData(const Bytes& data, ErrorRef* error = nullptr);

    bool containsValueForKey(const std::string& key) const;
    Value decodeObjectForKey(const std::string& key);
    std::int32_t decodeInt32ForKey(const std::string& key);
    std::int64_t decodeInt64ForKey(const std::string& key);
    bool decodeBoolForKey(const std::string& key);
    float decodeFloatForKey(const std::string& key);
    double decodeDoubleForKey(const std::string& key);
    std::optional<Bytes> decodeDataObject();

    // The first decoding failure, or nullptr.
    const ErrorRef& error() const { return error_; }

private:
    KeyedUnarchiver(DictRef keys, std::optional<Bytes> data, int depth);
    static std::unique_ptr<KeyedUnarchiver> fromArchive(const Value& archive, ErrorRef* error);
    static std::unique_ptr<KeyedUnarchiver> fromCoder(const Value& coder, int depth);
    static Value decodeRoot(std::unique_ptr<KeyedUnarchiver> unarchiver, const std::string& rootKey, ErrorRef* error);

    Value decoded(const Value& encoded, int depth);
    Value decodedDict(const Dict& encoded, int depth);
    Value decodedObject(const Dict& encoded, int depth);
    Value decodedContainer(const Dict& encoded, int depth);
    Value number(const std::string& key);
    Value fail(std::string why);

    DictRef keys_;
    std::optional<Bytes> data_;
    int depth_;
    // Every class when unset.
    std::shared_ptr<const std::set<std::string>> allowedClasses_;
    ErrorRef error_;
};

}  // namespace velora::platform
