#include "testserver/ScriptedReply.h"

#include <map>

namespace {

constexpr const char* kCrlf = "\r\n";

std::string reasonPhrase(int status) {
    static const std::map<int, std::string> phrases = {
        {200, "OK"},
        {206, "Partial Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {304, "Not Modified"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {416, "Range Not Satisfiable"},
        {500, "Internal Server Error"},
        {503, "Service Unavailable"},
    };
    auto found = phrases.find(status);
    return found == phrases.end() ? "Status" : found->second;
}

std::string hexadecimal(std::size_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value);
    return text;
}

ScriptedReply::Headers plus(ScriptedReply::Headers headers, std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return headers;
}

}  // namespace

std::string ScriptedReply::head(int status, const Headers& headers) {
    std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + kCrlf;
    for (const auto& [name, value] : headers) text += name + ": " + value + kCrlf;
    return text + kCrlf;
}

ScriptedReply ScriptedReply::withLength(int status, const std::string& body, const Headers& headers) {
    ScriptedReply reply;
    reply.send(head(status, plus(headers, "Content-Length", std::to_string(body.size()))) + body);
    return reply;
}

ScriptedReply ScriptedReply::chunked(int status, const std::vector<std::string>& chunks, const Headers& headers) {
    std::string bytes = head(status, plus(headers, "Transfer-Encoding", "chunked"));
    for (const std::string& chunk : chunks) {
        if (!chunk.empty()) bytes += hexadecimal(chunk.size()) + kCrlf + chunk + kCrlf;
    }
    bytes += std::string("0") + kCrlf + kCrlf;
    ScriptedReply reply;
    reply.send(std::move(bytes));
    return reply;
}

ScriptedReply ScriptedReply::closeDelimited(int status, const std::string& body, const Headers& headers) {
    ScriptedReply reply;
    reply.send(head(status, plus(headers, "Connection", "close")) + body).close();
    return reply;
}

ScriptedReply& ScriptedReply::send(std::string bytes) {
    steps_.push_back({Action::Send, std::move(bytes)});
    return *this;
}

ScriptedReply& ScriptedReply::stall() {
    steps_.push_back({Action::Stall, {}});
    return *this;
}

ScriptedReply& ScriptedReply::close() {
    steps_.push_back({Action::Close, {}});
    return *this;
}

ScriptedReply& ScriptedReply::dropAfter(std::size_t count) {
    std::vector<Step> kept;
    for (Step& step : steps_) {
        if (step.action == Action::Close) break;
        if (step.action == Action::Send) {
            if (count == 0) break;
            if (step.bytes.size() > count) step.bytes.resize(count);
            count -= step.bytes.size();
        }
        kept.push_back(std::move(step));
    }
    steps_ = std::move(kept);
    return close();
}
