#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Dict.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/KeyedArchiveFragments.h"

namespace velora::platform {

class Archivable;

// Writes keyed archives: values and Archivable objects under text keys, one
// unkeyed data slot, written out as an XML property list (PropertyList):
//
//   <dict> "$archiver" = "VeloraKeyedArchive", "$version" = 1, "$top" = CODER </dict>
//   CODER  = <dict> "keys" = <dict> key = VALUE ... </dict> [, "data" = <data>] </dict>
//   VALUE  = a plain property-list scalar (bool, integer, real, string, data, date)
//          | <array> VALUE* </array>
//          | <dict> "$kind" = "dict", "entries" = <dict> key = VALUE ... </dict> </dict>
//          | <dict> "$kind" = "null" </dict>                  (the null marker)
//          | <dict> "$kind" = "object", "$class" = name, "$coder" = CODER </dict>
//
// Objects are written by value: an object reached twice is written twice.
// Values are encoded when the archive is written out, in one pass straight
// into its text; an object that tells its revision may be taken from the
// forms a previous write kept (KeyedArchiveFragments). A value that cannot
// be archived (an object that is not Archivable, a tree nested deeper than
// kMaximumDepth, text XML cannot carry) makes the whole archive fail with an
// Error rather than be written in part. Files are written atomically. One
// archiver belongs to one thread at a time, and the values it was given
// must not change before it is written out.
class KeyedArchiver {
public:
    static constexpr const char* kDefaultRootKey = "root";

    static constexpr const char* kArchiverKey = "$archiver";
    static constexpr const char* kArchiverName = "VeloraKeyedArchive";
    static constexpr const char* kVersionKey = "$version";
    static constexpr int kVersion = 1;
    static constexpr const char* kTopKey = "$top";
    static constexpr const char* kKeysKey = "keys";
    static constexpr const char* kDataKey = "data";
    static constexpr const char* kKindKey = "$kind";
    static constexpr const char* kKindDict = "dict";
    static constexpr const char* kKindNull = "null";
    static constexpr const char* kKindObject = "object";
    static constexpr const char* kEntriesKey = "entries";
    static constexpr const char* kClassKey = "$class";
    static constexpr const char* kCoderKey = "$coder";
    static constexpr int kMaximumDepth = 64;
    static constexpr const char* kErrorDomain = "VeloraKeyedArchiveErrorDomain";
    enum ErrorCode { kErrorUnarchivable = 1, kErrorDamaged = 2 };

    KeyedArchiver() = default;

    // Nil encodes nothing; the key then reads as absent.
    void encodeObject(const Value& value, const std::string& key);
    void encodeInt32(std::int32_t value, const std::string& key);
    void encodeInt64(std::int64_t value, const std::string& key);
    void encodeBool(bool value, const std::string& key);
    void encodeFloat(float value, const std::string& key);
    void encodeDouble(double value, const std::string& key);
    void encodeDataObject(const Bytes& data);

    // The archive's bytes; nullopt when something could not be encoded.
    std::optional<Bytes> encodedData(ErrorRef* error = nullptr) const;
    bool writeToFile(const std::string& path, ErrorRef* error = nullptr) const;

    static std::optional<Bytes> archivedDataWithRootObject(const Value& root,
                                                           const std::string& rootKey = kDefaultRootKey,
                                                           ErrorRef* error = nullptr);
    // The archive's text, for a caller that writes it itself.
    static std::optional<std::string> archivedTextWithRootObject(const Value& root, const std::string& rootKey,
                                                                 ErrorRef* error = nullptr,
                                                                 KeyedArchiveFragments* fragments = nullptr);
    static bool archiveRootObject(const Value& root, const std::string& path,
                                  const std::string& rootKey = kDefaultRootKey, ErrorRef* error = nullptr,
                                  KeyedArchiveFragments* fragments = nullptr);

private:
    struct Output;

    explicit KeyedArchiver(int depth) : depth_(depth) {}

    std::optional<std::string> archiveText(ErrorRef* error, KeyedArchiveFragments* fragments) const;
    void refuse(std::string why);
    void writeCoder(Output& output, int level) const;
    static void writeEncoded(Output& output, const Value& value, int depth, int level);
    static void writeItem(Output& output, const Value& item, int depth, int level);
    static void writeDict(Output& output, const Dict& dict, int depth, int level);
    static void writeObject(Output& output, const ObjectRef& object, int depth, int level);
    static void writeObjectCoder(Output& output, const Archivable& object, int depth, int level);

    int depth_ = 0;
    // The values as given, encoded when written out.
    DictRef keys_ = Dict::make();
    std::optional<Bytes> data_;
    ErrorRef error_;
};

}  // namespace velora::platform
