/*
 * Asks before a visit is dropped: ask opens the dialog with the screen as its delegate, isQuestion
 * lets that screen tell this dialog from others, and leave carries out the yes.
 */
#include "Classes/layers/LeaveVisit.h"

#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/LayerBase.h"
#include "Classes/layers/SelectLayer.h"

namespace LeaveVisit {

const char* const kDialogName = "back";
const char* const kMessage =
    "Are you sure you want to choose another character? Your current progress will be lost. ";

namespace {
const char* const kSound = "ui/button_previous.mp3";
}

bool ask(LayerBase* screen, int zOrder) {
    KDAudioPlayer::getInstance()->playEffect(kSound);
    // The name set below is what this finds; without it a second key press would stack another
    // dialog. The sound has played by then, even for a declined key.
    if (screen->getChildByName(kDialogName) != nullptr) {
        return false;
    }
    kids::KDDialog* dialog = kids::KDDialog::show(screen, kMessage, "Yes", "Cancel", zOrder);
    if (dialog == nullptr) {
        return false;  // logged by the dialog
    }
    dialog->setName(kDialogName);
    dialog->setDelegate(screen);
    return true;
}

bool isQuestion(const eng::Node* dialog) {
    return dialog != nullptr && dialog->getName() == kDialogName;
}

bool leave() {
    // Sound only after success; on false the caller's screen is still running.
    if (!SelectLayer::replaceWithNewSelection()) {
        return false;
    }
    KDAudioPlayer::getInstance()->playEffect(kSound);
    return true;
}

}  // namespace LeaveVisit
