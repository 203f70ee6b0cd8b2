#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/session/store/CdManagedObjectContextManager.h"
#include "platform/foundation/ConsoleLog.h"
#include "platform/foundation/Dict.h"
#include "platform/stores/FetchRequest.h"
#include "platform/stores/ManagedObject.h"
#include "platform/stores/ManagedObjectContext.h"
#include "platform/stores/Predicate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A stored record of the entity `Record::entityName()` in the model
// `Record::modelName()`: a handle on the store's object, whose class
// operations act on the current thread's context of that model. Filters
// are Predicates, whose values reach the store only as bound parameters.
//
// A record belongs to the context that fetched or inserted it, and so to
// that thread; objectInCurrentThreadContext() carries it to another.
template <class Record>
class CdManagedObject {
public:
    using RecordRef = std::shared_ptr<Record>;
    using Records = std::vector<RecordRef>;

    CdManagedObject(std::shared_ptr<ManagedObject> object, const std::shared_ptr<ManagedObjectContext>& context)
        : object_(std::move(object)), context_(context) {}
    virtual ~CdManagedObject() = default;

    // The record class must answer both; these stand for a class that does not.
    static std::string entityName() {
        abortWith("You must implement an entityName class method in your entity subclass.  Aborting.");
    }
    static std::string modelName() {
        abortWith("You must implement a modelName class method in your entity subclass.  Aborting.");
    }

    static std::shared_ptr<CdManagedObjectContextManager> managedObjectContextManager() {
        return CdManagedObjectContextManager::sharedInstanceWithModelName(Record::modelName());
    }
    static std::shared_ptr<ManagedObjectContext> managedObjectContextForCurrentThread() {
        return managedObjectContextManager()->managedObjectContextForCurrentThread();
    }
    static std::shared_ptr<ManagedObjectContext> managedObjectContext() { return managedObjectContextForCurrentThread(); }
    static const EntityDescription* entityDescription() {
        return managedObjectContextForCurrentThread()->coordinator().model().entity(Record::entityName());
    }

    // Null when the model has no such entity.
    static RecordRef newEntity() {
        auto context = managedObjectContextForCurrentThread();
        auto object = context->insertNewObject(Record::entityName());
        return object ? std::make_shared<Record>(std::move(object), context) : nullptr;
    }

    // The matching records, unsaved changes included; nothing on a fetch
    // error. `limit` 0 is no limit.
    static std::optional<Records> fetchWithPredicate(const Predicate& predicate,
                                                     const std::optional<std::string>& sortKey = std::nullopt,
                                                     std::size_t limit = 0) {
        return fetch(predicate, sortKey, limit);
    }
    static std::optional<Records> fetchAll() { return fetch(std::nullopt, std::nullopt, 0); }
    static RecordRef getWithPredicate(const Predicate& predicate,
                                      const std::optional<std::string>& sortKey = std::nullopt) {
        auto found = fetchWithPredicate(predicate, sortKey, 1);
        return found && !found->empty() ? found->front() : nullptr;
    }
    static RecordRef newOrExistingEntityWithPredicate(const Predicate& predicate) {
        if (auto existing = getWithPredicate(predicate)) return existing;
        return newEntity();
    }

    // 0 also on a fetch error.
    static std::size_t countWithPredicate(const Predicate& predicate) { return countOf(predicate); }
    static std::size_t count() { return countOf(std::nullopt); }

    static bool commit() { return managedObjectContextManager()->commit(); }

    // How many records were deleted from the current thread's context.
    static std::size_t deleteWithPredicate(const Predicate& predicate) { return deleteFound(fetch(predicate)); }
    static void deleteAll() { deleteFound(fetchAll()); }

    // The attribute's distinct values over the matching records, ascending.
    static std::vector<std::string> distinctValuesWithAttribute(std::string_view attribute,
                                                                const Predicate& predicate) {
        std::vector<std::string> values;
        if (auto found = fetchWithPredicate(predicate))
            for (const RecordRef& record : *found)
                if (auto value = record->value(attribute)) values.push_back(*value);
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        return values;
    }

    static void deleteStore() { managedObjectContextManager()->deleteStore(); }

    const ManagedObjectID& objectID() const { return object_->objectID(); }

    // Deletes the record from its own context, once that context commits.
    void deleteModle() {
        if (auto context = context_.lock()) context->deleteObject(object_);
    }
    // A new record of the same entity and values in the record's context.
    RecordRef clone() const {
        auto context = context_.lock();
        auto copy = context ? context->insertNewObject(Record::entityName()) : nullptr;
        if (!copy) return nullptr;
        for (const auto& [key, value] : object_->values()) copy->setValue(key, value);
        return std::make_shared<Record>(std::move(copy), context);
    }
    // The same stored record in the current thread's context; null before it
    // is saved or once it is deleted.
    RecordRef objectInCurrentThreadContext() const {
        auto context = managedObjectContextForCurrentThread();
        auto object = context->objectWithID(object_->objectID());
        return object ? std::make_shared<Record>(std::move(object), context) : nullptr;
    }
    // Attribute name to value, for the attributes that have one.
    Dict serialize() const {
        Dict values;
        for (const auto& [key, value] : object_->values())
            if (value) values.set(key, *value);
        return values;
    }

    std::optional<std::string> value(std::string_view key) const { return object_->value(key); }

protected:
    void setValue(std::string_view key, std::optional<std::string> value) { object_->setValue(key, std::move(value)); }

private:
    std::shared_ptr<ManagedObject> object_;
    std::weak_ptr<ManagedObjectContext> context_;

    static std::optional<Records> fetch(const std::optional<Predicate>& predicate,
                                        const std::optional<std::string>& sortKey = std::nullopt,
                                        std::size_t limit = 0) {
        auto context = managedObjectContextForCurrentThread();
        auto objects = context->executeFetch(FetchRequest{Record::entityName(), predicate, sortKey, true, limit});
        if (!objects) return std::nullopt;
        Records records;
        for (auto& object : *objects) records.push_back(std::make_shared<Record>(std::move(object), context));
        return records;
    }
    static std::size_t countOf(const std::optional<Predicate>& predicate) {
        return managedObjectContextForCurrentThread()->count(FetchRequest{Record::entityName(), predicate}).value_or(0);
    }
    static std::size_t deleteFound(const std::optional<Records>& found) {
        if (!found) return 0;
        for (const RecordRef& record : *found) record->deleteModle();
        return found->size();
    }

    [[noreturn]] static void abortWith(std::string_view message) {
        ConsoleLog::write(message);
        std::abort();
    }
};

}  // namespace velora::app
