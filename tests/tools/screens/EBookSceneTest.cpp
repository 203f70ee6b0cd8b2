/*
 * Has the scene write the e-book list and the document viewer, once on a PDF and once on a Word
 * document, then compares the pictures with the reviewed ones and checks their layout.
 */
#include "tools/screens/EBookScene.h"

#include <gtest/gtest.h>

#include "support/app/MeantClipping.h"
#include "support/screens/SceneTest.h"
#include "support/graphics/TestPictures.h"

namespace velora::screens {
namespace {

class EBookSceneTest : public testsupport::SceneTest {};

TEST_F(EBookSceneTest, TheListAndTheViewerOnAPdfAndAWordDocumentAsReviewed) {
    ASSERT_TRUE(EBookScene(loopback, *window).writeEBooks(writer(testsupport::MeantClipping::markDocumentScreens)));
    expectReviewedAndLaidOut({"ebooks.png", "document-viewer-pdf.png", "document-viewer-docx.png"});
}

}  // namespace
}  // namespace velora::screens
