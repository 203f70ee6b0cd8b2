/*
 * Parses a short filter text into key comparisons and applies them in two ways: to an object in
 * memory, or as an SQL condition with bound values. The checks on keys and operators are made
 * once, in withFormat, and the other methods rely on them. evaluate and sqlCondition treat absent
 * values alike, so a change to one needs the same change in the other.
 */
#include "platform/stores/Predicate.h"

#include <algorithm>
#include <cctype>

#include "platform/stores/ManagedObjectModel.h"

namespace velora::platform::stores {

namespace {

// Splits on blanks; the format has no quoted texts.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        std::size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        if (end > at) found.push_back(text.substr(at, end - at));
        at = end;
    }
    return found;
}

// Nil and null both become an absent value, kept apart from an empty text.
std::optional<std::string> textOf(const Value& argument) {
    if (argument.isNil() || argument.isNull()) return std::nullopt;
    return argument.stringValue();
}

}  // namespace

std::optional<Predicate> Predicate::withFormat(std::string_view format, std::vector<Value> arguments) {
    std::vector<std::string_view> tokens = words(format);
    Predicate predicate;
    std::size_t next = 0;
    // A round reads key, operator and "%@", then skips the joining word: "a = %@ AND b != %@" has
    // seven tokens, read at 0 and 4, and the loop ends at 8.
    for (std::size_t at = 0; at < tokens.size(); at += 4) {
        // The subtraction cannot wrap, since at is below the size here. The identifier check must
        // stay: sqlCondition writes the key into the SQL text.
        if (tokens.size() - at < 3 || tokens[at + 2] != "%@" || !ManagedObjectModel::isIdentifier(tokens[at]))
            return std::nullopt;
        std::string_view op = tokens[at + 1];
        if (op != "=" && op != "==" && op != "!=") return std::nullopt;
        if (at + 3 < tokens.size() && tokens[at + 3] != "AND" && tokens[at + 3] != "&&") return std::nullopt;
        if (at + 3 == tokens.size() - 1) return std::nullopt;  // a dangling AND
        if (next == arguments.size()) return std::nullopt;
        predicate.comparisons_.push_back({std::string(tokens[at]), op != "!=", textOf(arguments[next++])});
    }
    // Refusing an empty format means a parsed predicate has at least one comparison, so its SQL
    // condition is not empty.
    if (predicate.comparisons_.empty() || next != arguments.size()) return std::nullopt;
    return predicate;
}

bool Predicate::evaluate(const ManagedObject& object) const {
    return std::all_of(comparisons_.begin(), comparisons_.end(), [&](const Comparison& comparison) {
        // With "!=" and "x", an absent value gives false == false, so the object matches.
        return (object.value(comparison.key) == comparison.value) == comparison.equal;
    });
}

bool Predicate::appliesTo(const EntityDescription& entity) const {
    return std::all_of(comparisons_.begin(), comparisons_.end(),
                       [&](const Comparison& comparison) { return entity.hasAttribute(comparison.key); });
}

std::string Predicate::sqlCondition(std::vector<std::optional<std::string>>& values) const {
    std::string condition;
    for (const Comparison& comparison : comparisons_) {
        if (!condition.empty()) condition += " AND ";
        // IS and IS NOT compare NULL as a plain value, where "= NULL" would match no row.
        condition += "\"" + comparison.key + (comparison.equal ? "\" IS ?" : "\" IS NOT ?");
        values.push_back(comparison.value);
    }
    return condition;
}

}  // namespace velora::platform::stores
