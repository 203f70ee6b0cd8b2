/*
 * Parses JSON text into a tree of values by recursive descent over the tokens of state_. The entry
 * points all lead to parse(), which sets up an arena, runs parseTopLevel() and clears up. Finished
 * values wait on one stack, values_, and keys on another; a container notes the stack heights when
 * it opens and, at its closing bracket, replaces its slice by itself. Failures travel up as false,
 * with messages recorded in state_, and become a nil result. The container kind chosen at the
 * entry point decides which classes are built and whether the token cache is used.
 */
#include "formats/json/JSONDecoder.h"

#include <cstdint>

#include "formats/json/JDArenaAllocator.h"
#include "formats/json/JDArray.h"
#include "formats/json/JDBlockPool.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Exception.h"
#include "platform/foundation/Format.h"
#include "formats/json/Namespace.h"

namespace velora::formats::json {

namespace {

const char* const kInvalidParseOptions = "Invalid parse options.";
const char* const kStringArgumentNull = "The string argument is NULL.";
const char* const kEndOfBuffer = "Reached the end of the buffer.";
const char* const kExpectedContainer = "Expected either '[' or '{'.";
const char* const kUnableToParse = "Unable to parse JSON.";
const char* const kTrailingText =
    "A valid JSON object was parsed but there were additional non-white-space characters remaining.";
const char* const kObjectNull = "Internal error: Object == NULL";
const char* const kObjectNullInDictionary = "Internal error: Object == NULL.";
const char* const kExpectedSeparator = "Expected ':'.";
const char* const kNestedTooDeep = "Nesting deeper than %u levels.";
// The two stars take a width and a precision ahead of the text, which is why the token's length is
// passed twice.
const char* const kExpectedOne = "Expected %@, not '%*.*s'";
const char* const kExpectedTwo = "Expected %@ or %@, not '%*.*s'";
const char* const kExpectedThree = "Expected %@, %@, or %@, not '%*.*s";
const char* const kValueText = "a value";
const char* const kKeyText = "a \"STRING\"";
const char* const kCommaText = "a comma";
const char* const kArrayEndText = "a ']'";
const char* const kObjectEndText = "a '}'";

// All four low option bits set; the constructor refuses 16 and above.
const unsigned kHighestParseOptions = 15;

// What a container accepts next.
enum Accept : unsigned { AcceptValue = 1, AcceptComma = 2, AcceptEnd = 4 };

bool isValueToken(JDTokenType type) {
    switch (type) {
        case JDTokenType::Number:
        case JDTokenType::String:
        case JDTokenType::ObjectBegin:
        case JDTokenType::ArrayBegin:
        case JDTokenType::True:
        case JDTokenType::False:
        case JDTokenType::Null: return true;
        default: return false;
    }
}

}  // namespace

JSONDecoder::JSONDecoder(unsigned parseOptions) : state_(parseOptions) {
    if (parseOptions > kHighestParseOptions) throw Exception(NSInvalidArgumentException, kInvalidParseOptions);
}

Value JSONDecoder::objectWithUTF8String(const char* bytes, std::size_t length, ErrorRef* error) {
    return parse(bytes, length, Containers::Immutable, error);
}

Value JSONDecoder::mutableObjectWithUTF8String(const char* bytes, std::size_t length, ErrorRef* error) {
    return parse(bytes, length, Containers::Mutable, error);
}

Value JSONDecoder::objectWithData(const Bytes& data, ErrorRef* error) {
    return parse(reinterpret_cast<const char*>(data.data()), data.size(), Containers::Immutable, error);
}

Value JSONDecoder::mutableObjectWithData(const Bytes& data, ErrorRef* error) {
    return parse(reinterpret_cast<const char*>(data.data()), data.size(), Containers::Mutable, error);
}

// Trees already returned keep their values, since pushValue() copied them out of the cache.
void JSONDecoder::clearCache() { cache_.clear(); }

Value JSONDecoder::objectFromJSONString(const std::string& text, unsigned parseOptions, ErrorRef* error) {
    return decodeOnce(text.data(), text.size(), parseOptions, error);
}

Value JSONDecoder::objectFromJSONData(const Bytes& data, unsigned parseOptions, ErrorRef* error) {
    return decodeOnce(reinterpret_cast<const char*>(data.data()), data.size(), parseOptions, error);
}

Value JSONDecoder::mutableObjectFromJSONString(const std::string& text, unsigned parseOptions, ErrorRef* error) {
    return decodeOnce(text.data(), text.size(), parseOptions, error);
}

Value JSONDecoder::mutableObjectFromJSONData(const Bytes& data, unsigned parseOptions, ErrorRef* error) {
    return decodeOnce(reinterpret_cast<const char*>(data.data()), data.size(), parseOptions, error);
}

// Uses a decoder for one call only. Plain containers bypass the token cache, so its table is never
// allocated here, and the static calls named mutable give the same kind of tree as the others.
Value JSONDecoder::decodeOnce(const char* bytes, std::size_t length, unsigned parseOptions, ErrorRef* error) {
    return JSONDecoder(parseOptions).parse(bytes, length, Containers::Plain, error);
}

Value JSONDecoder::parse(const char* bytes, std::size_t length, Containers containers, ErrorRef* error) {
    // An empty byte buffer may have no storage at all.
    if (!bytes && length > 0) throw Exception(NSInvalidArgumentException, kStringArgumentNull);
    containers_ = containers;
    depth_ = 0;
    // A parse that threw left keys of an arena that is gone.
    recentKeys_.clear();
    // The containers of this tree share one arena, which they keep alive.
    arena_ = JDArena::make();
    // Goes with the new arena: cached keys still point into an earlier one and must count as
    // stale.
    cache_.beginDecode();
    // A null pointer with length 0 becomes an empty text, so it ends in a recorded error and nil
    // rather than in an exception.
    state_.begin(std::string_view(bytes ? bytes : "", length));
    Value result = parseTopLevel();
    // On success the caller's error is left as it was.
    if (result.isNil() && error) *error = state_.error();
    state_.end();
    arena_->seal();
    JDBlockPool::shared().decodeEnded(arena_->fullSizeBlocks());
    // Gives up the decoder's own hold, so that the arena can go when the tree does.
    arena_ = nullptr;
    values_.clear();
    keys_.clear();
    plainKeys_.clear();
    return result;
}

Value JSONDecoder::parseTopLevel() {
    if (state_.atEnd()) {
        state_.recordError(kEndOfBuffer);
        return {};
    }
    if (!state_.nextToken()) return {};
    const JDTokenType type = state_.token().type;
    // A bare string or number is refused at the top, although pushValue() could build it.
    if (type != JDTokenType::ObjectBegin && type != JDTokenType::ArrayBegin) {
        state_.recordError(kExpectedContainer);
        return {};
    }
    if (!(type == JDTokenType::ArrayBegin ? parseArray() : parseObject())) {
        // Running out of input ends the loops of parseArray() and parseObject() without a message,
        // so it is named here, ahead of the general one.
        if (state_.atEnd()) state_.recordError(kEndOfBuffer);
        state_.recordError(kUnableToParse);
        return {};
    }
    Value result = std::move(values_.back());
    values_.pop_back();
    state_.skipWhiteSpace();
    // With "[1] x" the finished array is dropped and the result is nil, unless the option allows
    // trailing text; then the x is ignored.
    if (!state_.atEnd() && !(state_.options() & JDParseAllowTrailingText)) {
        state_.recordError(kTrailingText);
        return {};
    }
    return result;
}

// Builds the value of the current token on top of the stack, where its
// container takes it from; false when the value is a number out of range or
// a container that failed.
bool JSONDecoder::pushValue() {
    // On true, one value more is on the stack: a nested container has by then swapped its elements
    // for itself.
    const JDParseToken& token = state_.token();
    switch (token.type) {
        case JDTokenType::Number:
        case JDTokenType::String: {
            // Plain containers hold copies of their texts, which no cache
            // could share: their values are made straight from the token.
            if (containers_ == Containers::Plain || !JDTokenCache::keeps(token)) {
                // makeObject() reads the converted fields, so a number must be converted first; a
                // string needs nothing.
                if (token.valueType != JDValueType::String && !state_.convertNumber()) return false;
                values_.push_back(JDTokenCache::makeObject(token));
                return true;
            }
            // The conversion runs only when the cache has no match, so a repeated short number
            // skips it.
            const auto cached = cache_.objectFor(token, [this] { return state_.convertNumber(); });
            if (!cached) return false;
            // Copied, because the cache's reference holds only until the next lookup.
            values_.push_back(cached->object);
            return true;
        }
        case JDTokenType::ArrayBegin: return parseArray();
        case JDTokenType::ObjectBegin: return parseObject();
        case JDTokenType::True: values_.emplace_back(true); return true;
        case JDTokenType::False: values_.emplace_back(false); return true;
        // Callers let in only what isValueToken() accepts, which leaves just null here.
        default: values_.push_back(Value::null()); return true;
    }
}

bool JSONDecoder::enterLevel() {
    // The level is counted even when refused, since the caller's failure path takes it off again.
    // Level kMaxDepth still passes and the next one fails.
    if (++depth_ <= kMaxDepth) return true;
    state_.recordError(format(kNestedTooDeep, kMaxDepth));
    return false;
}

// Names the accepted alternatives in the order value, comma, end.
void JSONDecoder::failExpecting(unsigned accept, const char* valueText, const char* endText) {
    // For [1 2] the mask is comma plus end, 2 + 4, and the message reads: Expected a comma or a
    // ']', not '2'.
    std::vector<const char*> wanted;
    if (accept & AcceptValue) wanted.push_back(valueText);
    if (accept & AcceptComma) wanted.push_back(kCommaText);
    if (accept & AcceptEnd) wanted.push_back(endText);
    const std::string_view bytes = state_.token().bytes;
    const int length = static_cast<int>(bytes.size());
    switch (wanted.size()) {
        case 1: state_.recordError(format(kExpectedOne, wanted[0], length, length, bytes)); break;
        case 2: state_.recordError(format(kExpectedTwo, wanted[0], wanted[1], length, length, bytes)); break;
        default:
            state_.recordError(format(kExpectedThree, wanted[0], wanted[1], wanted[2], length, length, bytes));
    }
}

// The current token is "["; input running out is left to the top level to report.
bool JSONDecoder::parseArray() {
    // In [[1,2],3] both arrays start at height 0: the inner one turns 1 and 2 into a single value,
    // 3 lands above it, and the outer one takes those two.
    const std::size_t start = values_.size();
    unsigned accept = AcceptValue | AcceptEnd;
    bool failed = !enterLevel();
    while (!failed && !state_.atEnd() && state_.nextToken()) {
        const JDTokenType type = state_.token().type;
        if (isValueToken(type) && (accept & AcceptValue)) {
            if (!pushValue()) {
                state_.recordError(kObjectNull);
                break;
            }
            accept = AcceptComma | AcceptEnd;
        } else if (type == JDTokenType::Comma && (accept & AcceptComma)) {
            // The end is not accepted right after a comma, so [1,] fails, while [] passes through
            // the starting mask.
            accept = AcceptValue;
        } else if (type == JDTokenType::ArrayEnd && (accept & AcceptEnd)) {
            --depth_;
            makeArray(start);
            return true;
        } else {
            failExpecting(accept, kValueText, kArrayEndText);
            failed = true;
        }
    }
    // Failures end up here, a refused level included: partial elements are dropped and the depth
    // is restored, so the enclosing container finds the stack as it was before this one.
    values_.resize(start);
    --depth_;
    return false;
}

bool JSONDecoder::parseObject() {
    const std::size_t start = values_.size();
    // In {"a":{"b":1}} the key a is already on the stack when the inner object opens, so the inner
    // object starts at key 1 and leaves a alone.
    const std::size_t keyStart = keyCount();
    unsigned accept = AcceptValue | AcceptEnd;
    bool failed = !enterLevel();
    while (!failed && !state_.atEnd() && state_.nextToken()) {
        const JDTokenType type = state_.token().type;
        if (type == JDTokenType::String && (accept & AcceptValue)) {
            failed = !parseMember(accept);
            accept = AcceptComma | AcceptEnd;
        } else if (type == JDTokenType::Comma && (accept & AcceptComma)) {
            accept = AcceptValue;
        } else if (type == JDTokenType::ObjectEnd && (accept & AcceptEnd)) {
            --depth_;
            makeDictionary(start, keyStart);
            return true;
        } else {
            failExpecting(accept, kKeyText, kObjectEndText);
            failed = true;
        }
    }
    values_.resize(start);
    dropKeysFrom(keyStart);
    --depth_;
    return false;
}

// The current token is a key; pushes the key and then its value. On failure
// the object drops what it pushed.
bool JSONDecoder::parseMember(unsigned accept) {
    // The key is stored before nextToken() moves on from it, and before the value, which may be an
    // object that pushes keys of its own.
    pushKeyOfToken();
    if (!state_.nextToken()) return false;
    if (state_.token().type != JDTokenType::Separator) {
        state_.recordError(kExpectedSeparator);
        return false;
    }
    if (!state_.nextToken()) return false;
    if (!isValueToken(state_.token().type)) {
        failExpecting(accept, kValueText, kObjectEndText);
        return false;
    }
    if (!pushValue()) {
        state_.recordError(kObjectNullInDictionary);
        return false;
    }
    return true;
}

std::size_t JSONDecoder::keyCount() const {
    // containers_ is fixed for a whole decode, so a height taken here refers to the same stack
    // that dropKeysFrom() later cuts.
    return containers_ == Containers::Plain ? plainKeys_.size() : keys_.size();
}

void JSONDecoder::pushKeyOfToken() {
    if (containers_ == Containers::Plain) {
        // Dict takes its keys as texts, which makeDictionary() moves in; the other kinds use
        // pointers to keys made in the arena.
        plainKeys_.emplace_back(state_.token().string);
    } else {
        keys_.push_back(keyOfToken());
    }
}

void JSONDecoder::dropKeysFrom(std::size_t start) {
    if (containers_ == Containers::Plain) {
        plainKeys_.resize(start);
    } else {
        keys_.resize(start);
    }
}

// Any key of equal text serves: its hash is the text's.
const JDKey* JSONDecoder::keyOfToken() {
    // Remembers the last key seen at each stack height. In [{"id":1,"name":2},{"id":3,"name":4}]
    // the second object finds id at height 0 and name at height 1, with one text comparison each
    // and no cache lookup.
    const std::size_t height = keys_.size();
    if (height < recentKeys_.size() && recentKeys_[height]->text() == state_.token().string) {
        return recentKeys_[height];
    }
    const JDKey* key = lookUpKeyOfToken();
    if (height == recentKeys_.size()) {
        recentKeys_.push_back(key);
    } else {
        recentKeys_[height] = key;
    }
    return key;
}

// A key the cache would not keep is made straight from the token.
const JDKey* JSONDecoder::lookUpKeyOfToken() {
    const JDParseToken& token = state_.token();
    if (!JDTokenCache::keeps(token)) return JDKey::make(*arena_, token.string, JDDictionary::keyHash(token.string));
    // The key hangs on the entry of its string object, so a repeated name gets the same key within
    // a decode for as long as the entry stays.
    return cache_.keyFor(cache_.objectFor(token), *arena_);
}

// Each container takes the slice of its elements or members and then stands
// in their place on the stack.
void JSONDecoder::makeArray(std::size_t start) {
    // This is a view into the stack, so the container must take the elements before resize()
    // destroys them, and its own value is pushed only after that.
    const std::span<Value> elements(values_.data() + start, values_.size() - start);
    if (containers_ == Containers::Plain) {
        auto array = std::allocate_shared<Array>(JDArenaAllocator<Array>(*arena_), arena_.get());
        array->reserve(elements.size());
        for (Value& element : elements) array->push(std::move(element));
        values_.resize(start);
        values_.emplace_back(std::move(array));
        return;
    }
    // allocate_shared puts the object and its reference count into one allocation, taken here from
    // the arena.
    auto array = std::allocate_shared<JDArray>(JDArenaAllocator<JDArray>(*arena_), JDArray::CreationKey{}, elements,
                                               containers_ == Containers::Mutable, *arena_);
    values_.resize(start);
    values_.emplace_back(std::move(array));
}

void JSONDecoder::makeDictionary(std::size_t start, std::size_t keyStart) {
    // Each finished member pushed one key and one value, so this is also the number of keys, and
    // key keyStart + i belongs to value start + i.
    const std::size_t count = values_.size() - start;
    if (containers_ == Containers::Plain) {
        auto dict = std::allocate_shared<Dict>(JDArenaAllocator<Dict>(*arena_), arena_.get());
        dict->reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Members are handed over in document order, repeated keys included; nothing is
            // filtered on the way.
            dict->set(std::move(plainKeys_[keyStart + i]), std::move(values_[start + i]));
        }
        values_.resize(start);
        values_.emplace_back(std::move(dict));
    } else {
        auto dictionary = std::allocate_shared<JDDictionary>(
            JDArenaAllocator<JDDictionary>(*arena_), JDDictionary::CreationKey{},
            std::span(keys_.data() + keyStart, count), std::span(values_.data() + start, count),
            containers_ == Containers::Mutable, *arena_);
        values_.resize(start);
        values_.emplace_back(std::move(dictionary));
    }
    // Comes last, since both kinds of dictionary are built from these keys.
    dropKeysFrom(keyStart);
}

}  // namespace velora::formats::json
