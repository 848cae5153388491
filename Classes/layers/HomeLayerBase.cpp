#include "Classes/layers/HomeLayerBase.h"

#include <cstdlib>

#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/ZOrder.h"
#include "Classes/base/KDGameControllerBase.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/ParentsCornerLayer.h"
#include "Classes/views/ParentsGate.h"
#include "engine/ui/UI.h"

kids::KDDialog* HomeLayerBase::s_pExitDialog = nullptr;
std::function<void(int)> HomeLayerBase::s_fExitProcess = [](int status) { std::exit(status); };

HomeLayerBase::~HomeLayerBase() {
    // The confirmation dies with the screen it sits on. The slot is compared, never
    // followed: it may point at a dialog that is gone.
    for (eng::Node* child : getChildren()) {
        if (child == s_pExitDialog) {
            s_pExitDialog = nullptr;
        }
    }
}

bool HomeLayerBase::initWithStudio(const std::string& layoutFile) {
    if (!LayerBase::init()) {
        return false;
    }
    m_pUIRoot = eng::GUIReader::getInstance()->widgetFromJsonFile(layoutFile);
    if (m_pUIRoot == nullptr) {
        return false;  // the reader has said which file and what is wrong
    }
    addChild(m_pUIRoot, zorder::kLayout);
    m_pUIRoot->setPosition(0.0f, 0.0f);

    auto listener = [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
        onUIButtonClicked(sender, type);
    };
    const struct {
        const char* name;
        int tag;
    } buttons[] = {
        {"public_btn_play", TAG_HOME_PLAY},
        {"public_btn_more", TAG_HOME_MORE},
        {"public_btn_set", TAG_HOME_SET},
    };
    for (const auto& b : buttons) {
        if (auto* button = eng::ui::Helper::seekWidgetByName<eng::ui::Button>(m_pUIRoot, b.name)) {
            button->setTag(b.tag);
            bindTap(button, listener);
        }
    }
    // Only where there is a page to open: a button that leads nowhere past the gate is a lie.
    if (auto* more = eng::ui::Helper::seekWidgetByName(m_pUIRoot, "public_btn_more");
        more != nullptr && !CrossPromoService::getInstance()->hasPage()) {
        more->setVisible(false);
    }
    if (auto* music =
            eng::ui::Helper::seekWidgetByName<eng::ui::CheckBox>(m_pUIRoot, "public_btn_music")) {
        music->setTag(TAG_HOME_MUSIC);
        bindMusicSwitch(music);
    }
    return true;
}

void HomeLayerBase::onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node == nullptr) {
        return;
    }
    // Both lead away from the child's play: a grown-up answers the gate first.
    if (node->getTag() == TAG_HOME_MORE) {
        ParentsGate::show(this, ParentsGate::kDoorMoreGames, [] {
            CrossPromoService::getInstance()->show(MoreGameAnimationTypeSlide);
        });
    } else if (node->getTag() == TAG_HOME_SET) {
        ParentsGate::show(this, ParentsGate::kDoorParentsCorner, [this] {
            if (getChildByName("parents_corner") == nullptr) {
                ParentsCornerLayer* corner = ParentsCornerLayer::create();
                corner->setName("parents_corner");
                addChild(corner, ParentsCornerLayer::kZOrder);
            }
        });
    }
}

bool HomeLayerBase::onKeyReleased() {
    if (s_pExitDialog != nullptr) {
        return false;
    }
    s_pExitDialog = kids::KDDialog::show(this, " Are you sure you want to exit the game?", "YES",
                                         "NO", zorder::kDialog);
    if (s_pExitDialog != nullptr) {
        s_pExitDialog->setTag(kTagExitDialog);
        s_pExitDialog->setDelegate(this);
    }
    return false;
}

void HomeLayerBase::onPositiveClicked(eng::Node* /*dialog*/) {
    s_pExitDialog = nullptr;
    // A child tapping YES by chance must not end the game: a grown-up confirms first.
    ParentsGate::show(this, ParentsGate::kDoorExit, [] { exitGame(); });
}

void HomeLayerBase::exitGame() {
    Analytics::getInstance()->endSession();
    // The sound setting is already on disk; anything else written since must not be lost.
    // Nothing more can be done about a failure (logged there) on the way out.
    static_cast<void>(eng::UserDefault::getInstance()->flush());
    if (s_fExitProcess) {
        s_fExitProcess(0);
    } else {
        std::exit(0);
    }
}

void HomeLayerBase::onNegativeClicked(eng::Node* /*dialog*/) {
    s_pExitDialog = nullptr;
}

void HomeLayerBase::onDialogDismiss() {
    LayerBase::onDialogDismiss();
    // Closed without an answer (dismiss()): the slot must not outlive the dialog.
    s_pExitDialog = nullptr;
}
