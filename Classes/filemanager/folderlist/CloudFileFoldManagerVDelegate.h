#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/cloudtree/CloudFileModel.h"
#include "Classes/cloudtree/CloudFoldModel.h"
#include "platform/ui/UIImageView.h"
#include "Classes/Namespace.h"

namespace velora::app {

class CloudFileFoldManagerV;

// What the folder list asks of its owner; every message optional, the list
// the first argument. The list never sends the upload, unknown-file and
// microblog messages: only other callers do.
class CloudFileFoldManagerVDelegate {
public:
    virtual ~CloudFileFoldManagerVDelegate() = default;
    // Pull-to-refresh: YES reloads the whole tree, NO only the shown folder.
    virtual void CloudFileFoldManagerVReloadData(CloudFileFoldManagerV&, bool /*isReloadDropBox*/) {}
    virtual void CloudFileFoldManagerVClickGotoNextFold(CloudFileFoldManagerV&, const std::string& /*foldPath*/) {}
    virtual void CloudFileFoldManagerVShowBigImage(CloudFileFoldManagerV&, const CloudFileModelRef&) {}
    // Whether the owner plays music; the list makes the flying icon only then.
    virtual bool respondsToGotoPlayMusic() const { return false; }
    virtual void CloudFileFoldManagerVGotoPlayMusic(CloudFileFoldManagerV&, const CloudFoldModelRef& /*folder*/,
                                                   int /*playIndex*/, const std::shared_ptr<UIImageView>& /*musicView*/,
                                                   CGRect /*fromRect*/) {}
    virtual void CloudFileFoldManagerVClickMovieCell(CloudFileFoldManagerV&, const CloudFileModelRef&) {}
    virtual void CloudFileFoldManagerVClickDocCell(CloudFileFoldManagerV&, const CloudFileModelRef&) {}
    virtual void CloudFileFoldManagerVClickUnKnowCell(CloudFileFoldManagerV&, const CloudFileModelRef&) {}
    virtual void CloudFileFoldManagerVClickBackToPreVC(CloudFileFoldManagerV&) {}
    // File and folder ids to move; the picker's arrow directions and anchor
    // in the list.
    virtual void CloudFileFoldManagerVMoveFileFold(CloudFileFoldManagerV&, const std::vector<std::string>& /*files*/,
                                                  const std::vector<std::string>& /*folds*/, unsigned /*directions*/,
                                                  CGRect /*anchor*/) {}
    virtual void CloudFileFoldManagerVGotoSendOutLineMail(CloudFileFoldManagerV&, const std::string& /*text*/) {}
    virtual void CloudFileFoldManagerVGotoSendOutLineWeoBo(CloudFileFoldManagerV&, const std::string& /*text*/) {}
    // 1 a star was asked for, 2 its removal.
    virtual void CloudFileFoldManagerVIsCancelSign(int /*kind*/) {}
    virtual void CloudFileFoldManagerVClickGotoSignFold(CloudFileFoldManagerV&) {}
    virtual void CloudFileFoldManagerVGotoUpLoadImage(CloudFileFoldManagerV&, const CloudFoldModelRef&) {}
    virtual void CloudFileFoldManagerVGotoUpLoadMovie(CloudFileFoldManagerV&, const CloudFoldModelRef&) {}
    virtual void CloudFileFoldManagerVGotoUpLoadMusic(CloudFileFoldManagerV&, const CloudFoldModelRef&) {}
    virtual void CloudFileFoldManagerVGotoUpLoadDocument(CloudFileFoldManagerV&, const CloudFoldModelRef&) {}
};

}  // namespace velora::app
