#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "CloudClient/int/framework/ICloudProtocolUI.h"
#include "CloudClient/int/framework/ITransferProtocol.h"
#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// The application's only door into the client library. Every operation runs
// on the caller's thread and returns at once; what comes back comes later,
// through handlers.
//
// Handlers are held weakly: the caller keeps its handler alive for as long
// as it wants to hear, and one that has gone hears nothing. Registrations may
// change from inside a handler's call; one withdrawn before its turn hears
// nothing more. Replies and transfer completions come on the main thread,
// transfer progress on the transport's network thread.
class IClient {
public:
    static IClient& sharedInstance();

    // Logging to the console, the system log and the rolling files.
    void InitConfig();
    // The ClientLog levels to write, as a mask of their flags.
    void setLogLevel(unsigned mask);
    // Yes selects the release server set.
    void setLoginMode(bool release);
    // Nothing for no domain; the empty text for a domain without a token.
    std::optional<std::string> getTokenByDomain(const std::optional<std::string>& domain);

    // Sends the request of `type` built from `dict`: 0 when it went out; the
    // accepting service's code when its check of `dict` refused it; -1 when
    // no service builds a request of that type. Nothing is sent unless it
    // answers 0. The reply goes to every handler registered for `type` when
    // it comes, so a caller with several requests of one type out tells them
    // apart by the reply's contents. Replies reach their handlers in the order
    // they arrived.
    int postRequest(const DictRef& dict, int type);
    // At most one registration per handler and type: registering again is
    // a no-op.
    void registerResponseHandler(const std::shared_ptr<ICloudProtocolUI>& handler, int type);
    void unregisterResponseHander(const std::shared_ptr<ICloudProtocolUI>& handler, int type);

    // File transfers go by transfer id: the upload-task id of an upload, the
    // file id of a download. A transfer is sent only when a handler is
    // registered for its id, and is dropped without a word otherwise. Each
    // ends with one completion (ITransferProtocol) to the handlers of its id.

    void registerFileUpLoadHandler(const std::shared_ptr<ITransferProtocol>& handler, const std::string& upTaskID);
    // Sends one chunk of a file: TransferFields kUpTaskID, kFilePath, kUpUrl,
    // kContentName, and kBeginPos to kEndPos, byte positions that count from
    // 1 (0 also means the first byte) and include kEndPos. A file that cannot
    // be read completes at once with kTransferFailed.
    void postFileUpLoadRequest(const DictRef& dict);
    void postFileUpLoadRequestWithHandler(const DictRef& dict, const std::shared_ptr<ITransferProtocol>& handler);
    // Cancels the chunk on its way for the id, if any, the chunks posted
    // before this call included. Its completion still comes (kTransferFailed,
    // or kTransferDone if it had already ended), and it may come after later
    // calls for the id.
    void pauseUpLoad(const std::string& upTaskID);
    void registerFileDownHandler(const std::shared_ptr<ITransferProtocol>& handler, const std::string& fileID);
    void postFileDownRequestWithHandler(const DictRef& dict, const std::shared_ptr<ITransferProtocol>& handler);
    // Fetches TransferFields kDownUrl into the file kSavePath for kFileID. A
    // file that cannot be written for want of room completes with
    // kTransferOutOfSpace.
    void postFileDownRequest(const DictRef& dict);
    // As pauseUpLoad, for the download of `fileID`.
    void pauseDownLoad(const std::string& fileID);
    // The handler hears nothing more of the id, the completion of a transfer
    // on its way included.
    void unregisterFileHander(const std::shared_ptr<ITransferProtocol>& handler, const std::string& fileID);

    // 32 upper-case hexadecimal digits; nothing when the file cannot be read
    // or `stop` is requested before the end. Any thread.
    std::optional<std::string> md5FileEncode(const std::string& path, std::stop_token stop = {});

private:
    IClient() = default;
};

}  // namespace velora::cloud
