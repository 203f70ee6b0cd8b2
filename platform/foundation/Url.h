#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velora::platform {

// A URL or relative reference split into its parts. Parts are kept as written
// (escapes included, case unchanged), so absoluteString() gives the text back,
// but for the port, which it writes as its number (none for an empty one);
// only lastPathComponent() and pathExtension() are decoded, as names of files.
// Absent parts read as empty text (the port as none). Immutable; thread-safe.
class Url {
public:
    // Empty when the text holds a character that may not stand in a URL, a
    // "%" without two hex digits after it, or a port that is not a number up
    // to 65535.
    static std::optional<Url> parse(std::string_view text);
    // The text resolved against `base` as a browser resolves a link; text
    // with a scheme of its own stands alone.
    static std::optional<Url> parse(std::string_view text, const Url& base);
    // The "file:" URL of a path (a relative one counts from the current
    // folder), with every character escaped that would not stand for itself.
    static Url fileURLWithPath(std::string_view path);

    const std::string& scheme() const { return scheme_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    const std::string& path() const { return path_; }
    const std::string& query() const { return query_; }
    const std::string& fragment() const { return fragment_; }

    std::string absoluteString() const;
    bool isFileURL() const;
    // The unescaped path of a "file:" URL; none for other URLs.
    std::optional<std::string> filePath() const;
    // The last non-empty segment of the path ("/" for the root, empty for no path).
    std::string lastPathComponent() const;
    // What follows the last "." of the last component; empty when none.
    std::string pathExtension() const;

    bool operator==(const Url&) const = default;

private:
    std::string scheme_;
    bool hasAuthority_ = false;
    bool hasUser_ = false;
    bool hasPassword_ = false;
    bool hasQuery_ = false;
    bool hasFragment_ = false;
    std::string user_;
    std::string password_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::string query_;
    std::string fragment_;

    bool parseAuthority(std::string_view authority);
    void copyAuthority(const Url& from);
    Url resolvedAgainst(const Url& base) const;
};

}  // namespace velora::platform
