/*
 * Gathers the header field names as constants, so that the message code and the read stream look
 * up and write a field under the same spelling. Each is a plain C string, which has to become a
 * std::string before another C string can be appended to it with "+".
 */
#pragma once

#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The header field names this program reads or writes, spelled as it sends
// them. Names compare without case on reading (HTTPHeaderFields).
namespace HTTPHeaderNames {
inline constexpr const char* kAccept = "Accept";
inline constexpr const char* kAcceptEncoding = "Accept-Encoding";
inline constexpr const char* kAuthorization = "Authorization";
inline constexpr const char* kCacheControl = "Cache-Control";
inline constexpr const char* kConnection = "Connection";
inline constexpr const char* kContentEncoding = "Content-Encoding";
inline constexpr const char* kContentLength = "Content-Length";
inline constexpr const char* kContentRange = "Content-Range";
inline constexpr const char* kContentType = "Content-Type";
inline constexpr const char* kCookie = "Cookie";
inline constexpr const char* kETag = "ETag";
inline constexpr const char* kExpires = "Expires";
// HTTPMessage::serializedHead derives this field from the URL when the request has not set it
// under any mix of case.
inline constexpr const char* kHost = "Host";
inline constexpr const char* kIfModifiedSince = "If-Modified-Since";
inline constexpr const char* kIfNoneMatch = "If-None-Match";
inline constexpr const char* kIfRange = "If-Range";
inline constexpr const char* kKeepAlive = "Keep-Alive";
inline constexpr const char* kLastModified = "Last-Modified";
inline constexpr const char* kLocation = "Location";
inline constexpr const char* kPragma = "Pragma";
inline constexpr const char* kProxyAuthenticate = "Proxy-Authenticate";
// Meant for the proxy: it goes into the CONNECT head for an https URL and into the request head
// for an http URL sent through a proxy.
inline constexpr const char* kProxyAuthorization = "Proxy-Authorization";
inline constexpr const char* kRange = "Range";
inline constexpr const char* kSetCookie = "Set-Cookie";
inline constexpr const char* kTransferEncoding = "Transfer-Encoding";
inline constexpr const char* kUserAgent = "User-Agent";
inline constexpr const char* kWWWAuthenticate = "WWW-Authenticate";
}  // namespace HTTPHeaderNames

}  // namespace velora::platform::net
