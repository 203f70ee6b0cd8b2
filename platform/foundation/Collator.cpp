/*
 * Orders texts through an ICU collator opened once per object, and falls back to plain string
 * comparison when ICU cannot open it or fails to compare. The header holds the collator as a void
 * pointer, which the code here casts back.
 */
#include "platform/foundation/Collator.h"

#include <unicode/ucol.h>

#include <optional>

#include "platform/foundation/Device.h"

namespace velora::platform {

namespace {

UCollator* icuCollator(void* collator) { return static_cast<UCollator*>(collator); }

// Lengths are passed explicitly because a string_view need not end in a null character.
int32_t utf8Length(std::string_view text) { return static_cast<int32_t>(text.size()); }

}  // namespace

void Collator::Closer::operator()(void* collator) const { ucol_close(icuCollator(collator)); }

Collator::Collator(std::string_view localeIdentifier)
    : localeIdentifier_(localeIdentifier.empty() ? Device::current().localeIdentifier()
                                                 : std::string(localeIdentifier)) {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(localeIdentifier_.c_str(), &status);
    if (U_SUCCESS(status)) collator_.reset(collator);
}

Collator::~Collator() = default;
Collator::Collator(Collator&&) noexcept = default;
Collator& Collator::operator=(Collator&&) noexcept = default;

int Collator::compare(std::string_view first, std::string_view second) const {
    // Compares bytes, which for UTF-8 gives the same order as code points.
    if (!collator_) return first.compare(second);
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult result = ucol_strcollUTF8(icuCollator(collator_.get()), first.data(), utf8Length(first),
                                               second.data(), utf8Length(second), &status);
    if (U_FAILURE(status)) return first.compare(second);
    return static_cast<int>(result);
}

int Collator::localizedCompare(std::string_view first, std::string_view second) {
    // One per thread, so no lock is needed and the collator is not reopened for each comparison.
    thread_local std::optional<Collator> collator;
    std::string locale = Device::current().localeIdentifier();
    // The device's locale is read on each call, so a change takes effect at the next comparison on
    // each thread.
    if (!collator || collator->localeIdentifier() != locale) collator.emplace(locale);
    return collator->compare(first, second);
}

}  // namespace velora::platform
