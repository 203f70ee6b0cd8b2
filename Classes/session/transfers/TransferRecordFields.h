#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/Array.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/ui/UIImage.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the archived transfer records share: checked reading of their texts
// and record lists, the one unkeyed PNG thumbnail of a record, the file name
// of a path and fresh local task ids.
//
// A value of the wrong type throws ArchiveTypeError, which makes the
// unarchiver refuse the whole archive rather than hand back a record in
// part. Thumbnail data that is no picture reads as no thumbnail: a task is
// worth more than its picture. Stateless; any thread.
class TransferRecordFields {
public:
    class ArchiveTypeError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    TransferRecordFields() = delete;

    // The text under the key; empty when absent.
    static std::string text(KeyedUnarchiver& coder, const std::string& key);
    // The text under the key; nothing when absent.
    static std::optional<std::string> optionalText(KeyedUnarchiver& coder, const std::string& key);
    static void encodeText(KeyedArchiver& coder, const std::optional<std::string>& text, const std::string& key);

    static UIImageRef thumbnail(KeyedUnarchiver& coder);
    static void encodeThumbnail(KeyedArchiver& coder, const UIImageRef& image);

    // The records of class Record in a list value: empty for nil, nothing
    // when the value is no list or holds anything else.
    template <class Record>
    static std::optional<std::vector<std::shared_ptr<Record>>> recordsIn(const Value& list) {
        std::vector<std::shared_ptr<Record>> found;
        if (list.isNil()) return found;
        if (!list.isArray()) return std::nullopt;
        for (const Value& item : *list.array()) {
            auto record = item.objectAs<Record>();
            if (!record) return std::nullopt;
            found.push_back(std::move(record));
        }
        return found;
    }
    template <class Record>
    static ArrayRef listOf(const std::vector<std::shared_ptr<Record>>& records) {
        ArrayRef list = Array::make();
        list->reserve(records.size());
        for (const auto& record : records) list->push(Value(record));
        return list;
    }
    // The list of records of class Record under the key; empty when absent.
    template <class Record>
    static std::vector<std::shared_ptr<Record>> records(KeyedUnarchiver& coder, const std::string& key) {
        auto found = recordsIn<Record>(coder.decodeObjectForKey(key));
        if (!found) refuse(key);
        return std::move(*found);
    }

    // The text after the path's last "/"; the whole path when it has none.
    static std::string fileName(const std::string& path);
    // A new UUID in its canonical upper-case text form.
    static std::string newLocalTaskID();

private:
    [[noreturn]] static void refuse(const std::string& key);
};

}  // namespace velora::app
