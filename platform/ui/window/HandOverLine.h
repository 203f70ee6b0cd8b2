#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Url.h"
#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

// The one line a second instance of the program hands over: a URL with a
// scheme, at most kMaximumLength bytes, ended by a newline (a carriage return
// before it is allowed) or by the end of the connection. Anything else is
// refused: a longer line, more than a line, text that is not such a URL.
// Bytes come in pieces as they arrive.
class HandOverLine {
public:
    static constexpr std::size_t kMaximumLength = 4096;

    enum class State { Reading, Complete, Refused };

    // Takes the next bytes; answers the state after them. Nothing changes
    // once Complete or Refused, but more bytes after a complete line refuse it.
    State feed(std::string_view bytes);
    // The connection ended: a line without its newline is complete.
    State finish();

    State state() const { return state_; }
    // Set once Complete.
    const std::optional<Url>& url() const { return url_; }

private:
    void complete(std::string_view line);

    std::string received_;
    bool ended_ = false;  // the newline came
    State state_ = State::Reading;
    std::optional<Url> url_;
};

}  // namespace velora::platform::ui::window
