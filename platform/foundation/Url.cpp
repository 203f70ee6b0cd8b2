/*
 * Splits text into URL parts, resolves references and writes the parts out again. Parsing first
 * checks every character, then cuts from the front: scheme, authority, path, query, fragment, each
 * cut leaving the rest for the next. With a base, the reference is parsed alone and then filled in
 * from the base. The flags tell an empty part from an absent one, which both writing and resolving
 * depend on. Paths of file URLs are percent-escaped on the way in and unescaped on the way out.
 */
#include "platform/foundation/Url.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/foundation/DecimalNumber.h"
#include "platform/foundation/PercentEscapes.h"

namespace velora::platform {

namespace {

constexpr std::string_view kLegalPunctuation = "-._~:/?#[]@!$&'()*+,;=%";
constexpr int kMaxPort = 65535;
constexpr std::string_view kFileScheme = "file";
// Besides what never stands in a URL: what would end the path or start an escape.
constexpr std::string_view kFilePathEscapes = "%?#;";

bool isLegalText(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && kLegalPunctuation.find(static_cast<char>(c)) == std::string_view::npos) return false;
        // Both digits must lie inside the text: "%4" at the end fails, "%41" passes.
        if (c == '%' && (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                         !std::isxdigit(static_cast<unsigned char>(text[i + 2])))) {
            return false;
        }
    }
    return true;
}

// The scheme's length when the text starts with one and its ":", else 0.
std::size_t schemeLength(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c == ':') return i;
        // A "/" before the first colon ends the search, so "a/b:c" has no scheme, while "a:b" has
        // the scheme "a".
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    return 0;
}

// Cuts the text before the first stop character, or takes it all when there is none; the stop
// character stays in front of the rest, where parse() tests for it.
std::string_view takeUntil(std::string_view& text, std::string_view stops) {
    std::size_t end = std::min(text.find_first_of(stops), text.size());
    std::string_view taken = text.substr(0, end);
    text.remove_prefix(end);
    return taken;
}

// Moves the path segment by segment from input to output. For "/a/b/../c" the output grows to
// "/a/b", then "/../c" shrinks it to "/a" and leaves "/c", and the result is "/a/c".
std::string removeDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./") || input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            // With an empty output there is nothing to erase, so "/../x" gives "/x".
            output.erase(std::min(output.rfind('/'), output.size()));
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            std::size_t next = input.find('/', 1);
            std::size_t end = next == std::string_view::npos ? input.size() : next;
            output += input.substr(0, end);
            input.remove_prefix(end);
        }
    }
    return output;
}

// A relative path joined to the folder of the base's path.
std::string mergePaths(const std::string& basePath, bool baseHasAuthority, const std::string& relative) {
    if (baseHasAuthority && basePath.empty()) return "/" + relative;
    // Keeps the base up to its last slash: "/a/b" with "c" gives "/a/c".
    std::size_t slash = basePath.rfind('/');
    return slash == std::string::npos ? relative : basePath.substr(0, slash + 1) + relative;
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (!isLegalText(text)) return std::nullopt;
    Url url;
    if (std::size_t length = schemeLength(text)) {
        url.scheme_ = text.substr(0, length);
        text.remove_prefix(length + 1);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        if (!url.parseAuthority(takeUntil(text, "/?#"))) return std::nullopt;
    }
    url.path_ = takeUntil(text, "?#");
    if (text.starts_with('?')) {
        text.remove_prefix(1);
        url.hasQuery_ = true;
        url.query_ = takeUntil(text, "#");
    }
    if (text.starts_with('#')) {
        url.hasFragment_ = true;
        url.fragment_ = text.substr(1);
    }
    return url;
}

std::optional<Url> Url::parse(std::string_view text, const Url& base) {
    std::optional<Url> reference = parse(text);
    if (!reference) return std::nullopt;
    return reference->resolvedAgainst(base);
}

bool Url::parseAuthority(std::string_view authority) {
    hasAuthority_ = true;
    // The last "@" divides, so an earlier one stays in the user part; the first ":" there starts
    // the password, so "u:p:q@h" has the password "p:q".
    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view userInfo = authority.substr(0, at);
        authority.remove_prefix(at + 1);
        hasUser_ = true;
        std::size_t colon = std::min(userInfo.find(':'), userInfo.size());
        user_ = userInfo.substr(0, colon);
        hasPassword_ = colon < userInfo.size();
        if (hasPassword_) password_ = userInfo.substr(colon + 1);
    }
    // An address in brackets holds colons of its own: "[::1]:80" is host "[::1]" and port 80. The
    // brackets stay in the host.
    std::size_t hostEnd = authority.starts_with('[') ? authority.find(']') : authority.find(':');
    if (authority.starts_with('[')) {
        if (hostEnd == std::string_view::npos) return false;
        ++hostEnd;
    }
    hostEnd = std::min(hostEnd, authority.size());
    host_ = authority.substr(0, hostEnd);
    std::string_view portText = authority.substr(hostEnd);
    if (portText.empty()) return true;
    if (portText[0] != ':') return false;
    portText.remove_prefix(1);
    if (portText.empty()) return true;
    const auto port = DecimalNumber::parse<int>(portText);
    if (!port || *port < 0 || *port > kMaxPort) return false;
    port_ = *port;
    return true;
}

void Url::copyAuthority(const Url& from) {
    hasAuthority_ = from.hasAuthority_;
    hasUser_ = from.hasUser_;
    hasPassword_ = from.hasPassword_;
    user_ = from.user_;
    password_ = from.password_;
    host_ = from.host_;
    port_ = from.port_;
}

Url Url::resolvedAgainst(const Url& base) const {
    // The copy keeps the reference's own query and fragment; the base's fragment is never taken.
    Url target = *this;
    if (!scheme_.empty() || hasAuthority_) {
        if (scheme_.empty()) target.scheme_ = base.scheme_;
        target.path_ = removeDotSegments(path_);
    } else {
        target.scheme_ = base.scheme_;
        target.copyAuthority(base);
        if (path_.empty()) {
            target.path_ = base.path_;
            // A bare "?" has an empty query, which still replaces the base's.
            if (!hasQuery_) {
                target.hasQuery_ = base.hasQuery_;
                target.query_ = base.query_;
            }
        } else if (path_.starts_with('/')) {
            target.path_ = removeDotSegments(path_);
        } else {
            target.path_ = removeDotSegments(mergePaths(base.path_, base.hasAuthority_, path_));
        }
    }
    // Written out, a path starting "//" without an authority would read back
    // as one ("http:/..//h/x" is not a link to the host h).
    if (!target.hasAuthority_ && target.path_.starts_with("//")) target.path_.insert(0, "/.");
    return target;
}

std::string Url::absoluteString() const {
    std::string text;
    if (!scheme_.empty()) text += scheme_ + ":";
    if (hasAuthority_) {
        text += "//";
        if (hasUser_) text += user_ + (hasPassword_ ? ":" + password_ : "") + "@";
        text += host_;
        if (port_) text += ":" + std::to_string(*port_);
    }
    text += path_;
    if (hasQuery_) text += "?" + query_;
    if (hasFragment_) text += "#" + fragment_;
    return text;
}

Url Url::fileURLWithPath(std::string_view path) {
    std::string absolute = std::filesystem::absolute(std::filesystem::path(path)).string();
    // The result of parse() is taken unchecked, so the escaping has to leave only characters that
    // isLegalText() accepts.
    return *parse(std::string(kFileScheme) + "://" + PercentEscapes::escape(absolute, {}, kFilePathEscapes));
}

bool Url::isFileURL() const {
    // The scheme is kept as written, so "FILE" must match too; giving the ends of both ranges also
    // rejects a different length.
    return std::equal(scheme_.begin(), scheme_.end(), kFileScheme.begin(), kFileScheme.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::optional<std::string> Url::filePath() const {
    if (!isFileURL()) return std::nullopt;
    return PercentEscapes::unescape(path_);
}

std::string Url::lastPathComponent() const {
    std::string_view path = path_;
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    // A lone "/" is returned whole rather than cut to nothing.
    std::string_view last = path.size() > 1 && slash != std::string_view::npos ? path.substr(slash + 1) : path;
    return PercentEscapes::unescape(last).value_or(std::string(last));
}

std::string Url::pathExtension() const {
    std::string name = lastPathComponent();
    std::size_t dot = name.rfind('.');
    // A leading dot starts no extension: ".profile" has none, "a.tar.gz" has "gz".
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

}  // namespace velora::platform
