#pragma once

#include <memory>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ImageDownloaderDelegate.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLConnectionDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Downloads one picture at a time and hands its bytes to the delegate (not
// owned). Only http and https addresses load, and a body over kMostBytes
// fails; a failure tells no one. Make it with std::make_shared. Main thread.
class ImageDownloader : public platform::net::URLConnectionDelegate,
                        public std::enable_shared_from_this<ImageDownloader> {
public:
    static constexpr std::size_t kMostBytes = 4 * 1024 * 1024;

    ~ImageDownloader() override;

    // Cancels a running download first.
    void startDownload(const std::string& address);
    void cancelDownload();
    bool isDownloading() const { return connURL_ != nullptr; }
    std::shared_ptr<ImageDownloaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ImageDownloaderDelegate> delegate) { delegate_ = std::move(delegate); }

    void didReceiveResponse(platform::net::URLConnection& connection,
                            const platform::net::URLResponseRef& response) override;
    void didReceiveData(platform::net::URLConnection& connection, const Bytes& data) override;
    void didFailWithError(platform::net::URLConnection& connection, const ErrorRef& error) override;
    void didFinishLoading(platform::net::URLConnection& connection) override;

private:
    platform::net::URLConnectionRef connURL_;
    Bytes dataImage_;
    std::weak_ptr<ImageDownloaderDelegate> delegate_;
};

}  // namespace velora::app
