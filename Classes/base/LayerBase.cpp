#include "Classes/base/LayerBase.h"

#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/base/KDGameControllerBase.h"
#include "engine/ui/UI.h"

kids::KDDialog* LayerBase::s_pBackDialog = nullptr;

bool LayerBase::init() {
    return eng::Layer::init();
}

void LayerBase::onNegativeClicked(eng::Node* /*dialog*/) {}

void LayerBase::onPositiveClicked(eng::Node* dialog) {
    int tag = dialog != nullptr ? dialog->getTag() : 0;
    eng::log("___________LayerBase::onPositiveClicked %d", tag);
    if (tag == kTagBackDialog && KDGameControllerBase::m_fEnterHomeScene) {
        KDGameControllerBase::m_fEnterHomeScene();
    }
}

void LayerBase::onDialogDismiss() {
    s_pBackDialog = nullptr;
}

bool LayerBase::onKeyReleased() {
    eng::log("********* LayerBase::onKeyReleased() *********");
    if (s_pBackDialog == nullptr) {
        eng::log("********* LayerBase::onKeyReleased()::create *********");
        s_pBackDialog = kids::KDDialog::show(this,
                                             " Are you sure you want to return to the main menu? "
                                             "Your current progress will be lost. ",
                                             "YES", "NO", 9909);
        if (s_pBackDialog != nullptr) {
            s_pBackDialog->setTag(kTagBackDialog);
            s_pBackDialog->setDelegate(this);
        }
    } else if (s_pBackDialog->getTag() != kTagDialogClosing) {
        eng::log("********* LayerBase::onKeyReleased()->dismiss *********");
        s_pBackDialog->dismiss();
        s_pBackDialog->setTag(kTagDialogClosing);
    }
    return false;
}

void LayerBase::onEnter() {
    KDKeyboardDispatcher::getInstance()->addDelegate(this);
    eng::Layer::onEnter();
}

void LayerBase::onExit() {
    KDKeyboardDispatcher::getInstance()->removeDelegate(this);
    eng::Layer::onExit();
}

LayerBase::~LayerBase() {
    // The back dialog dies with the screen it sits on; do not keep pointing at it. The slot
    // is compared, never followed.
    for (eng::Node* child : getChildren()) {
        if (child == s_pBackDialog) {
            s_pBackDialog = nullptr;
        }
    }
}

void LayerBase::setButtonFuncDisableAutoEnable(eng::ui::Button* button) {
    if (button == nullptr) {
        return;
    }
    button->setEnabled(false);
    eng::RefPtr<eng::ui::Button> keep(button);
    runAction(eng::Sequence::create(eng::DelayTime::create(kButtonDisableSeconds),
                                    eng::CallFunc::create([keep] { keep->setEnabled(true); }),
                                    nullptr));
}
