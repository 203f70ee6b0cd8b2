/*
 * Sends everything written to two places: the string `kept` and the stream `echo`, which is
 * flushed whenever a written piece contains a line break.
 */
#include "Classes/PrintedLines.h"

#include <string_view>

namespace velora::app {

// The base class is built before `buffer_`, so it starts without a buffer. The later rdbuf() call
// attaches it and clears the error state that a null buffer sets.
PrintedLines::PrintedLines(std::ostream& echo) : std::ostream(nullptr), buffer_(echo) { rdbuf(&buffer_); }

// No put area is ever set, so single characters arrive here. End-of-file carries no character and
// is answered with a value that means success.
PrintedLines::Buffer::int_type PrintedLines::Buffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    const char byte = traits_type::to_char_type(character);
    xsputn(&byte, 1);
    return character;
}

std::streamsize PrintedLines::Buffer::xsputn(const char* text, std::streamsize count) {
    const std::string_view written(text, static_cast<std::size_t>(count));
    kept.append(written);
    echo.write(text, count);
    if (written.find('\n') != std::string_view::npos) echo.flush();
    return count;
}

}  // namespace velora::app
