/*
 * Gathers pieces of bytes into one line and decides, at its newline or at finish(), whether that
 * line is a URL with a scheme. Bytes that come behind the newline turn even a good line into a
 * refusal and take its URL back.
 */
#include "platform/ui/window/HandOverLine.h"

#include "platform/ui/window/Namespace.h"

namespace velora::platform::ui::window {

HandOverLine::State HandOverLine::feed(std::string_view bytes) {
    if (state_ == State::Refused || bytes.empty()) return state_;
    if (ended_) {
        // A second line: whoever sends it does not speak this.
        url_.reset();
        return state_ = State::Refused;
    }
    const std::size_t newline = bytes.find('\n');
    // Without a newline, find() gives npos and the whole input is the piece.
    const std::string_view piece = bytes.substr(0, newline);
    // One more byte than a line may hold leaves room for its carriage return.
    if (received_.size() + piece.size() > kMaximumLength + 1) return state_ = State::Refused;
    received_.append(piece);
    if (newline == std::string_view::npos) return state_;
    ended_ = true;
    complete(received_);
    // The rest goes round again with ended_ set, which refuses it; a newline as the last byte
    // leaves nothing to feed.
    if (state_ == State::Complete && newline + 1 < bytes.size()) return feed(bytes.substr(newline + 1));
    return state_;
}

HandOverLine::State HandOverLine::finish() {
    if (state_ == State::Reading) complete(received_);
    return state_;
}

void HandOverLine::complete(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Checked again without the carriage return: 4097 bytes pass feed(), but only when the last is
    // '\r' do 4096 remain.
    std::optional<Url> url = line.size() <= kMaximumLength ? Url::parse(line) : std::nullopt;
    if (!url || url->scheme().empty()) {
        state_ = State::Refused;
        return;
    }
    url_ = std::move(url);
    state_ = State::Complete;
}

}  // namespace velora::platform::ui::window
