/*
 * Expands a format string into text, one conversion at a time. The scan copies plain characters,
 * parses what follows a percent sign into a Spec, fetches the argument and lets snprintf render it
 * through a rebuilt C format. The steps share the position in the format, the index of the next
 * argument and the output, so arguments are drawn in the order the format mentions them. An
 * argument is converted to the type its conversion asks for, so "%d" given a double prints a whole
 * number instead of misreading it.
 */
#include "platform/foundation/Format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace velora::platform {

std::int64_t FormatArg::asSigned() const {
    // A double loses its fraction towards zero, so 2.9 gives 2 and -2.9 gives -2; a pointer gives
    // its address.
    if (auto i = std::get_if<std::int64_t>(&v_)) return *i;
    if (auto u = std::get_if<std::uint64_t>(&v_)) return static_cast<std::int64_t>(*u);
    if (auto d = std::get_if<double>(&v_)) return static_cast<std::int64_t>(*d);
    if (auto v = std::get_if<Value>(&v_)) return v->longLongValue();
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(std::get<const void*>(v_)));
}

std::uint64_t FormatArg::asUnsigned() const {
    if (auto u = std::get_if<std::uint64_t>(&v_)) return *u;
    if (auto v = std::get_if<Value>(&v_)) return v->unsignedLongLongValue();
    // Goes through the signed reading, so -1 becomes the largest 64-bit number until
    // narrowUnsigned cuts it to the conversion's length.
    return static_cast<std::uint64_t>(asSigned());
}

double FormatArg::asDouble() const {
    if (auto d = std::get_if<double>(&v_)) return *d;
    if (auto i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    if (auto u = std::get_if<std::uint64_t>(&v_)) return static_cast<double>(*u);
    if (auto v = std::get_if<Value>(&v_)) return v->doubleValue();
    // Only a pointer is left here, and it has no reading as a floating-point number.
    return 0;
}

std::string FormatArg::asText() const {
    if (auto v = std::get_if<Value>(&v_)) return v->isString() ? v->string() : v->description();
    if (auto i = std::get_if<std::int64_t>(&v_)) return std::to_string(*i);
    if (auto u = std::get_if<std::uint64_t>(&v_)) return std::to_string(*u);
    if (auto d = std::get_if<double>(&v_)) return Value(*d).description();
    char text[32];
    std::snprintf(text, sizeof text, "%p", std::get<const void*>(v_));
    return text;
}

const void* FormatArg::asPointer() const {
    if (auto p = std::get_if<const void*>(&v_)) return *p;
    // Takes a number as the address itself: 255 becomes 0xff.
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(asUnsigned()));
}

namespace {

struct Spec {
    std::string flags;
    // -1 stands for "not given", which must differ from 0: "%.0f" prints 3.2 as 3, while "%f"
    // prints six decimals.
    int width = -1;
    int precision = -1;
    std::string length;
    char conversion = 0;
};

class Formatter {
public:
    Formatter(std::string_view format, std::initializer_list<FormatArg> args) : format_(format), args_(args) {}

    std::string run() {
        while (pos_ < format_.size()) {
            char c = format_[pos_++];
            if (c != '%') {
                out_ += c;
                continue;
            }
            if (pos_ < format_.size() && format_[pos_] == '%') {
                out_ += '%';
                ++pos_;
                continue;
            }
            // Points back at the percent sign, so that a conversion cut off by the end of the
            // format is printed as it stands: "abc%5" stays "abc%5". Parsing fails only at that
            // end, so leaving the loop loses nothing.
            std::size_t start = pos_ - 1;
            Spec spec;
            int argIndex = -1;
            if (!parse(spec, argIndex)) {
                out_.append(format_.substr(start));
                break;
            }
            emit(spec, argIndex);
        }
        return out_;
    }

private:
    std::string_view format_;
    std::vector<FormatArg> args_;
    std::size_t pos_ = 0;
    std::size_t nextArg_ = 0;
    std::string out_;

    int readNumber() {
        int n = 0;
        while (pos_ < format_.size() && std::isdigit(static_cast<unsigned char>(format_[pos_]))) {
            n = n * 10 + (format_[pos_++] - '0');
        }
        return n;
    }

    const FormatArg* argument(int explicitIndex) {
        // An explicit position leaves nextArg_ alone: "%2$d %d" prints the second argument and
        // then the first.
        std::size_t index = explicitIndex >= 0 ? static_cast<std::size_t>(explicitIndex) : nextArg_++;
        return index < args_.size() ? &args_[index] : nullptr;
    }

    bool parse(Spec& spec, int& argIndex) {
        // Leading digits may be a position or a width, and only a following '$' tells. In "%05d"
        // the 5 is followed by 'd', so the scan goes back and reads the 0 as a flag and the 5 as
        // the width. Positions count from 1.
        std::size_t save = pos_;
        int n = readNumber();
        if (pos_ < format_.size() && format_[pos_] == '$' && n > 0) {
            argIndex = n - 1;
            ++pos_;
        } else {
            pos_ = save;
        }
        while (pos_ < format_.size() && std::string_view("-+ #0'").find(format_[pos_]) != std::string_view::npos) {
            spec.flags += format_[pos_++];
        }
        if (pos_ < format_.size() && format_[pos_] == '*') {
            ++pos_;
            // The star takes its argument before the conversion takes its own: with 5 and 42,
            // "%*d" prints 42 in a width of 5. A width of -5 means 5, aligned left, as in C.
            const FormatArg* a = argument(-1);
            spec.width = a ? static_cast<int>(a->asSigned()) : 0;
            if (spec.width < 0) {
                spec.flags += '-';
                spec.width = -spec.width;
            }
        } else if (pos_ < format_.size() && std::isdigit(static_cast<unsigned char>(format_[pos_]))) {
            spec.width = readNumber();
        }
        if (pos_ < format_.size() && format_[pos_] == '.') {
            ++pos_;
            if (pos_ < format_.size() && format_[pos_] == '*') {
                ++pos_;
                const FormatArg* a = argument(-1);
                // A negative precision counts as none, because cSpec leaves it out.
                spec.precision = a ? static_cast<int>(a->asSigned()) : 0;
            } else {
                // A point without digits gives a precision of 0.
                spec.precision = readNumber();
            }
        }
        while (pos_ < format_.size() && std::string_view("hlqLzjt").find(format_[pos_]) != std::string_view::npos) {
            spec.length += format_[pos_++];
        }
        if (pos_ >= format_.size()) return false;
        spec.conversion = format_[pos_++];
        return true;
    }

    // Rebuilds the conversion for snprintf with stars and positions already resolved and the
    // caller's length in place of the written one: "%-*hd" with a width of 5 becomes "%-5lld". The
    // quote flag is dropped, so digits are not grouped.
    std::string cSpec(const Spec& spec, const char* length, char conversion) const {
        std::string s = "%" + spec.flags;
        s.erase(std::remove(s.begin(), s.end(), '\''), s.end());
        if (spec.width >= 0) s += std::to_string(spec.width);
        if (spec.precision >= 0) s += "." + std::to_string(spec.precision);
        return s + length + conversion;
    }

    template <class T>
    void print(const std::string& cFormat, T value) {
        // The first call only measures. For 42 under "%5lld" it returns 5; the buffer then gets 6
        // bytes, one for the terminator, which the resize cuts off again. Empty or failed output
        // adds nothing.
        int n = std::snprintf(nullptr, 0, cFormat.c_str(), value);
        if (n <= 0) return;
        std::string text(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(text.data(), text.size(), cFormat.c_str(), value);
        text.resize(static_cast<std::size_t>(n));
        out_ += text;
    }

    // Truncates an integer to the width its length modifier names, as the C
    // conventions pass it.
    static std::int64_t narrowSigned(std::int64_t v, const std::string& length) {
        if (length == "hh") return static_cast<signed char>(v);
        if (length == "h") return static_cast<short>(v);
        // No modifier means C's int, so 4294967297 prints as 1; "l", "ll", "q" and the other
        // modifiers keep the 64 bits.
        if (length.empty()) return static_cast<int>(v);
        return v;
    }
    static std::uint64_t narrowUnsigned(std::uint64_t v, const std::string& length) {
        if (length == "hh") return static_cast<unsigned char>(v);
        if (length == "h") return static_cast<unsigned short>(v);
        // Without this cut, "%x" of -1 would print sixteen f's instead of eight.
        if (length.empty()) return static_cast<unsigned>(v);
        return v;
    }

    void emit(const Spec& spec, int argIndex) {
        // Drawn before the conversion is looked at, so an unknown one uses up an argument too: "%y
        // %d" with 1 and 2 prints "%y 2".
        const FormatArg* arg = argument(argIndex);
        switch (spec.conversion) {
            case 'd':
            case 'i':
            case 'D':
                // The value is cut to its own length first and then passed as long long, so "ll"
                // suits every length.
                print(cSpec(spec, "ll", 'd'),
                      static_cast<long long>(arg ? narrowSigned(arg->asSigned(), spec.length) : 0));
                break;
            case 'u':
            case 'U':
            case 'x':
            case 'X':
            case 'o':
            case 'O': {
                // 'U' and 'O' are not C conversions and become lower case; 'X' stays, as it
                // chooses capital digits.
                char c = spec.conversion == 'U' ? 'u' : spec.conversion == 'O' ? 'o' : spec.conversion;
                print(cSpec(spec, "ll", c),
                      static_cast<unsigned long long>(arg ? narrowUnsigned(arg->asUnsigned(), spec.length) : 0));
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A': print(cSpec(spec, "", spec.conversion), arg ? arg->asDouble() : 0.0); break;
            case 'c':
            case 'C': print(cSpec(spec, "", 'c'), static_cast<int>(arg ? arg->asSigned() : 0)); break;
            case 'p': print(cSpec(spec, "", 'p'), arg ? arg->asPointer() : nullptr); break;
            case '@':
            case 's':
            case 'S': {
                std::string text = arg ? arg->asText() : "(null)";
                // Width and precision apply to text as well: "%.2s" of "abc" prints "ab".
                print(cSpec(spec, "", 's'), text.c_str());
                break;
            }
            // An unknown conversion is printed without its flags and width: "%5y" gives "%y".
            default: out_ += '%'; out_ += spec.conversion; break;
        }
    }
};

}  // namespace

std::string formatArgs(std::string_view format, std::initializer_list<FormatArg> args) {
    return Formatter(format, args).run();
}

}  // namespace velora::platform
