#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace velora::platform {

// Compares texts as a reader of a locale orders them, through ICU's collation:
// in "zh" Chinese names sort by their pinyin readings, in "en_US" by the
// Unicode order of their ideographs. One collator serves one thread at a time;
// localizedCompare() keeps one per thread.
class Collator {
public:
    // The locale's collation; the device's locale (Device) when none is named.
    explicit Collator(std::string_view localeIdentifier = {});
    ~Collator();
    Collator(Collator&&) noexcept;
    Collator& operator=(Collator&&) noexcept;

    // Negative, zero or positive as `first` sorts before, with or after `second`.
    int compare(std::string_view first, std::string_view second) const;

    // The platform's localized comparison: compare() in the device's current locale.
    static int localizedCompare(std::string_view first, std::string_view second);

    const std::string& localeIdentifier() const { return localeIdentifier_; }

private:
    struct Closer {
        void operator()(void* collator) const;
    };
    std::string localeIdentifier_;
    // ICU's UCollator; null only when ICU could not open one (texts then compare by code point).
    std::unique_ptr<void, Closer> collator_;
};

}  // namespace velora::platform
