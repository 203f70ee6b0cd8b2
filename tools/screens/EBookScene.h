#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/media/EBookViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The e-book screen on the loopback: the cloud list of the books folder
// ("ebooks.png"), and the viewer on a PDF page ("document-viewer-pdf.png")
// and on a Word document that it converts ("document-viewer-docx.png"),
// both made here by LibreOffice from markup that leaves room for the
// viewer's toolbar. Main thread only.
class EBookScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    static constexpr const char* kPdfName = "年度报告.pdf";
    static constexpr const char* kDocxName = "会议纪要.docx";

    EBookScene(ScreensLoopback& loopback, UIWindow& window);

    // Writes the three pictures; false when one could not be written.
    bool writeEBooks(const Writer& write);

private:
    ScreensLoopback& loopback_;
    UIWindow& window_;
    std::shared_ptr<app::EBookViewController> screen_;
    std::shared_ptr<UINavigationController> navigation_;

    void seedBooks();
    // False when LibreOffice failed to make either document.
    bool makeDocuments();
    bool writeViewer(const std::string& pictureName, const std::string& fileName, const Writer& write);
};

}  // namespace velora::screens
