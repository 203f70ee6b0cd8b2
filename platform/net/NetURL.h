#pragma once

#include <optional>
#include <string>

// An absolute or relative URL split into the parts the HTTP stack needs.
// Parsing is lenient: whatever is missing stays empty (port 0 when unnamed).
class NetURL {
public:
    NetURL() = default;
    explicit NetURL(const std::string& text);

    const std::string& absoluteString() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    // The port as written; 0 when the URL names none.
    int port() const { return port_; }
    // The port to connect to: the named one, else the scheme's default.
    int effectivePort() const;
    // Path and query as sent in a request line ("/" when empty).
    std::string pathAndQuery() const;
    bool isSecure() const;
    bool empty() const { return text_.empty(); }

    // `reference` resolved against this URL (absolute references stand alone).
    NetURL resolve(const std::string& reference) const;

    bool operator==(const NetURL& other) const { return text_ == other.text_; }

private:
    std::string text_;
    std::string scheme_;
    std::string host_;
    int port_ = 0;
    std::string path_;
};
