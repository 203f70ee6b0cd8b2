/*
 * Turns a stream of received bytes into separate requests. next() pulls chunks through receive_
 * into buffer_ until the blank line ending a head has arrived, parses that head, then pulls again
 * until the declared body is complete. Bytes behind the body stay in buffer_ and begin the
 * following request, so one reader has to serve a connection for its whole life.
 */
#include "testserver/HttpRequestReader.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kEndOfHead = "\r\n\r\n";
constexpr std::size_t kReadSize = 16384;

// The carriage return is trimmed too, because getline() splits at '\n' and leaves it at the end of
// a header line.
std::string trimmedField(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

HttpRequestReader::HttpRequestReader(int fd)
    : receive_([fd](char* buffer, std::size_t size) -> long {
          ssize_t received;
          // A signal can interrupt recv() before a byte arrives, which says nothing about the
          // connection, so the call is repeated.
          do {
              received = recv(fd, buffer, size, 0);
          } while (received < 0 && errno == EINTR);
          return static_cast<long>(received);
      }) {}

std::optional<RecordedRequest> HttpRequestReader::next() {
    std::size_t end;
    while ((end = buffer_.find(kEndOfHead)) == std::string::npos) {
        if (!fill()) return std::nullopt;
    }
    auto request = parseHead(buffer_.substr(0, end));
    // The 4 is the length of kEndOfHead; afterwards the buffer starts at the body.
    buffer_.erase(0, end + 4);
    if (!request) return std::nullopt;
    // Text without a number converts to 0, which makes the body empty.
    auto length = static_cast<std::size_t>(std::strtoull(request->header("Content-Length").c_str(), nullptr, 10));
    if (!readUntil(length)) return std::nullopt;
    request->body = buffer_.substr(0, length);
    buffer_.erase(0, length);
    return request;
}

bool HttpRequestReader::fill() {
    char chunk[kReadSize];
    long received = receive_(chunk, sizeof chunk);
    if (received <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(received));
    return true;
}

bool HttpRequestReader::readUntil(std::size_t size) {
    while (buffer_.size() < size) {
        if (!fill()) return false;
    }
    return true;
}

std::optional<RecordedRequest> HttpRequestReader::parseHead(const std::string& head) {
    std::istringstream lines(head);
    std::string requestLine;
    std::getline(lines, requestLine);
    std::istringstream words(requestLine);
    RecordedRequest request;
    std::string target;
    if (!(words >> request.method >> target)) return std::nullopt;
    // "/a?b=1" gives path "/a" and query "b=1"; without a question mark, substr(0, npos) keeps the
    // whole target as the path.
    auto question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string::npos) request.query = target.substr(question + 1);
    for (std::string line; std::getline(lines, line);) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        request.headers.emplace_back(trimmedField(line.substr(0, colon)), trimmedField(line.substr(colon + 1)));
    }
    return request;
}

}  // namespace velora::testserver
