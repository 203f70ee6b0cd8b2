/*
 * Resolves an attachment's folder and listed name to the path of its stored file.
 */
#include "Classes/messages/AttachButton.h"

#include "Classes/messages/MessageFiles.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::string AttachButton::filePath() const { return MessageFiles::place(belongMMS_, attachFileName_).file; }

}  // namespace velora::app
