/*
 * Answers requests for file URLs from the local disk. startLoading() does the whole load before it
 * returns: it reads the file into memory, then gives the client a response, the data and the
 * finish, or a single failure in their place.
 */
#include "platform/net/FileURLProtocol.h"

#include <map>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Text.h"
#include "platform/net/URLError.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

bool FileURLProtocol::canInitWithRequest(const URLRequest& request) { return request.url().isFileURL(); }

// The table's keys are lowercase, so the extension is lowered first: "PNG" gives image/png. An
// extension not listed, or none, gives the general binary type.
std::string FileURLProtocol::mimeTypeForExtension(const std::string& extension) {
    static const std::map<std::string, std::string> kTypes = {
        {"html", "text/html"},        {"htm", "text/html"},           {"txt", "text/plain"},
        {"xml", "text/xml"},          {"css", "text/css"},            {"js", "application/javascript"},
        {"pdf", "application/pdf"},   {"rtf", "text/rtf"},            {"doc", "application/msword"},
        {"xls", "application/vnd.ms-excel"}, {"ppt", "application/vnd.ms-powerpoint"},
        {"png", "image/png"},         {"jpg", "image/jpeg"},          {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},         {"bmp", "image/bmp"},
    };
    auto found = kTypes.find(Text::lowercase(extension));
    return found == kTypes.end() ? "application/octet-stream" : found->second;
}

FileURLProtocol::FileURLProtocol(const URLRequest& request, std::shared_ptr<URLProtocolClient> client)
    : URLProtocol(request, std::move(client)) {}

void FileURLProtocol::startLoading() {
    const Url& url = request().url();
    std::optional<std::string> path = url.filePath();
    bool isDirectory = false;
    std::optional<Bytes> contents;
    // A directory exists but has no contents to serve, so it leaves `contents` unset like a
    // missing file.
    if (path && FileManager::defaultManager().fileExists(*path, isDirectory) && !isDirectory) {
        contents = FileManager::defaultManager().contentsAtPath(*path);
    }
    // Unusable paths, missing files, directories and failed reads all end here with the same
    // error. The test is for a value, not for its size, so empty contents go on with a
    // Content-Length of 0.
    if (!contents) {
        client()->didFailWithError(*this, URLError::make(URLError::kFileDoesNotExist));
        return;
    }
    Dict headers;
    headers.set("Content-Type", mimeTypeForExtension(url.pathExtension()));
    headers.set("Content-Length", std::to_string(contents->size()));
    // The contents are already read by now, so the length is exact and no read error can follow
    // the response. The client is told not to cache it.
    client()->didReceiveResponse(*this, std::make_shared<URLResponse>(url, 200, std::move(headers)),
                                 URLCacheStorageNotAllowed);
    client()->didLoadData(*this, *contents);
    client()->didFinishLoading(*this);
}

}  // namespace velora::platform::net
