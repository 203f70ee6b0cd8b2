/*
 * Replaces secrets in text, dictionaries and request records with a mask for the log.
 * isSecretName() settles what counts as secret for both url() and field(). value() and field()
 * call each other to walk nested dictionaries, and the strings they reach go through url().
 * param() applies the same rules to a copy of a request record.
 */
#include "CloudClient/int/framework/LogMask.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "CloudClient/int/framework/HttpParam.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/foundation/Format.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

namespace {

constexpr std::array kSecretNames = {"authorization", "proxy-authorization", "x-wsse", "ssic", "st", "v4digest",
                                     "secinfo"};
constexpr std::array kSecretFragments = {"password", "pwd", "token", "credential", "session", "cookie"};
constexpr const char* kBodyFormat = "<%lu bytes>";
// Where a parameter's value ends inside a longer text.
constexpr std::string_view kValueEnd = "&#\"'<> \t\r\n";

std::string lowered(std::string_view text) {
    std::string lower(text);
    // tolower is undefined for negative values other than EOF, so bytes above 127 must arrive as
    // unsigned char.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

}  // namespace

bool LogMask::isSecretName(std::string_view name) {
    const std::string lower = lowered(name);
    const auto is = [&](const char* secret) { return lower == secret; };
    const auto holds = [&](const char* fragment) { return lower.find(fragment) != std::string::npos; };
    return std::any_of(kSecretNames.begin(), kSecretNames.end(), is) ||
           std::any_of(kSecretFragments.begin(), kSecretFragments.end(), holds);
}

Value LogMask::body(const OptionalText& text) {
    return text ? Value(format(kBodyFormat, text->size())) : Value();
}

std::string LogMask::url(std::string_view text) {
    std::string masked;
    std::size_t copied = 0;
    for (std::size_t equals = text.find('='); equals != std::string_view::npos; equals = text.find('=', equals + 1)) {
        const std::size_t separator = text.find_last_of("?&", equals);
        const std::size_t begin = separator == std::string_view::npos ? 0 : separator + 1;
        // An equals sign inside a value already masked, as in "token=ab==", leads back to the same
        // name start, which lies before copied, so it is skipped.
        if (begin < copied || !isSecretName(text.substr(begin, equals - begin))) continue;
        const std::size_t end = std::min(text.find_first_of(kValueEnd, equals + 1), text.size());
        // For "a?token=abc&x=1" this appends "a?token=" and the mask, then copying resumes at
        // "&x=1".
        masked.append(text.substr(copied, equals + 1 - copied)).append(kMask);
        copied = end;
    }
    return masked.append(text.substr(copied));
}

Value LogMask::field(std::string_view name, const Value& value) {
    // A secret key hides its whole value, nested dictionaries and arrays included, without looking
    // inside.
    return isSecretName(name) ? Value(kMask) : LogMask::value(value);
}

Value LogMask::value(const Value& value) {
    if (const DictRef dict = value.dict()) {
        auto masked = Dict::make();
        for (const auto& [key, entry] : *dict) masked->set(key, field(key, entry));
        return masked;
    }
    if (const ArrayRef array = value.array()) {
        auto masked = Array::make();
        // Array entries have no key of their own, so only url() or the keys nested inside them can
        // mask anything.
        for (const auto& entry : *array) masked->push(LogMask::value(entry));
        return masked;
    }
    return value.isString() ? Value(url(value.string())) : value;
}

std::string LogMask::param(const HttpParam& param) {
    // Masking a copy leaves the caller's record with its real values, and value() builds a new
    // header dictionary instead of changing the existing one.
    HttpParam shown = param;
    if (param.strUrl()) shown.setStrUrl(url(*param.strUrl()));
    if (param.strBody()) shown.setStrBody(body(param.strBody()).string());
    if (param.dictHead()) shown.setDictHead(value(param.dictHead()).dict());
    return shown.description();
}

}  // namespace velora::cloud
