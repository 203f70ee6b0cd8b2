#pragma once

#include "platform/net/HTTPHeaderNames.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The fields of a file transfer as the application hands them to the
// dispatcher and the dispatcher hands them on to the HTTP request manager,
// and the headers of an upload chunk.
struct TransferFields {
    static constexpr const char* kFileID = "fileID";
    static constexpr const char* kSavePath = "savePath";
    static constexpr const char* kDownUrl = "downUrl";
    static constexpr const char* kUpTaskID = "upTaskID";
    static constexpr const char* kFilePath = "filePath";
    static constexpr const char* kUpUrl = "upUrl";
    static constexpr const char* kContentName = "contentName";
    static constexpr const char* kBeginPos = "beginPos";
    static constexpr const char* kEndPos = "endPos";
    static constexpr const char* kUpData = "upData";
    // Where a download gathers its bytes beside the save path until it is
    // whole, and resumes from.
    static constexpr const char* kPartialPathFormat = "%@_temp";

    static constexpr const char* kRangeTypeHeader = "rangeType";
    static constexpr const char* kContentSizeHeader = "contentSize";
    static constexpr const char* kUploadTaskIDHeader = "UploadtaskID";
    // The chunk headers that go out, in this order; other entries of a chunk's
    // header dictionary stay behind.
    static constexpr const char* kChunkHeaders[] = {
        HTTPHeaderNames::kContentType, HTTPHeaderNames::kAuthorization, kRangeTypeHeader,
        HTTPHeaderNames::kRange,       kContentSizeHeader,              kUploadTaskIDHeader,
        HTTPHeaderNames::kContentLength,
    };
};

}  // namespace velora::cloud
