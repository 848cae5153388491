/*
 * Shows the pet selection and manages the scene stack around it. init builds the background and
 * then configStudio, which loads the layout, wires its buttons and adds the hand and the page
 * dots. A tap on a pet goes through s_fOpenExamination, by default openExamination, which pushes
 * the examination over the selection, while going home replaces the scene. These routes build the
 * new screen first and drop the scenes below second, so a failed build leaves the stack as it was.
 * s_pWaitingSelection remembers the selection under an examination so that its actions can be
 * stopped when it is dropped.
 */
#include "Classes/layers/SelectLayer.h"

#include "Classes/DesignSpace.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/KDGameControllerBase.h"
#include "Classes/bridge/PlatformBridge.h"
#include "Classes/layers/GameLayer.h"
#include "Classes/layers/HomeLayer.h"
#include "Classes/model/ModelLayer.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

// A button's index here is cast straight to ModelName when it is tapped, so changing the order
// would open the wrong pet.
const char* const SelectLayer::kPetButtons[4] = {"select_1", "select_2", "select_3", "select_4"};
const char* const SelectLayer::kHandName = "hand";
const char* const SelectLayer::kBuntingName = "select_bunting";
const char* const SelectLayer::kPageDotsName = "select_page_dots";

std::function<void(ModelName)> SelectLayer::s_fOpenExamination = &SelectLayer::openExamination;
SelectLayer* SelectLayer::s_pWaitingSelection = nullptr;

SelectLayer::~SelectLayer() {
    // Only its own entry is cleared: a newer selection may already be recorded by the time an
    // older one is destroyed.
    if (s_pWaitingSelection == this) {
        s_pWaitingSelection = nullptr;
    }
    eng::Director::getInstance()->purgeCachedData();
}

// Leaves the running scene as the only one on the stack. With A, B and C stacked and C running,
// popping to the root leaves A, and replacing A with C leaves C alone.
void SelectLayer::dropScenesBelow() {
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* running = director->getRunningScene();
    // With fewer than two scenes there is nothing to drop, and when a scene change is already
    // pending the stack is left to it.
    if (running == nullptr || director->getSceneCount() < 2 ||
        director->getNextScene() != nullptr) {
        return;
    }
    // A scene below was pushed over, not cleaned up: its actions (the hand's endless swipe)
    // would keep its nodes alive and running forever.
    if (s_pWaitingSelection != nullptr && s_pWaitingSelection->getScene() != running) {
        if (eng::Node* waiting = s_pWaitingSelection->getScene()) {
            waiting->cleanup();
        }
    }
    // Popping takes the running scene off the stack, so this reference keeps it alive until
    // replaceScene puts it back.
    eng::RefPtr<eng::Scene> keep(running);
    director->popToRootScene();
    director->replaceScene(running);
}

void SelectLayer::replaceDroppingBelow(eng::Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    // Holds the new scene while the stack is rearranged, until the director takes it.
    eng::RefPtr<eng::Scene> keep(scene);
    dropScenesBelow();
    // This overrides the replacement dropScenesBelow has just asked for: home, selection and
    // examination shrink to the examination, which then gives way to `scene`.
    eng::Director::getInstance()->replaceScene(scene);
}

bool SelectLayer::replaceWithNewSelection() {
    SelectLayer* selection = SelectLayer::create();
    if (selection == nullptr) {
        return false;  // its layout's reader has said what is wrong; this one stays
    }
    replaceDroppingBelow(selection->createScene());
    return true;
}

// Ends with exactly the running scene and the examination on the stack in the usual case: home and
// selection become selection alone, then selection and examination.
void SelectLayer::openExamination(ModelName model) {
    eng::Director* director = eng::Director::getInstance();
    GameLayer* game = GameLayer::create();
    if (game == nullptr) {
        eng::logWarning("SelectLayer: the examination screen could not be built");
        return;
    }
    // The pet is set before the scene is created and pushed, so the examination enters with its
    // model in place.
    game->buildModelByIndex(model);
    eng::Scene* scene = game->createScene();
    dropScenesBelow();
    eng::Scene* running = director->getRunningScene();
    // Cleared first because the running scene may hold no selection, and an old pointer must not
    // be taken for the one now waiting.
    s_pWaitingSelection = nullptr;
    if (running != nullptr) {
        // Looking through the direct children is enough, since createScene adds the selection
        // straight to its scene.
        for (eng::Node* child : running->getChildren()) {
            if (auto* selection = dynamic_cast<SelectLayer*>(child)) {
                s_pWaitingSelection = selection;
            }
        }
    }
    director->pushScene(scene);
}

bool SelectLayer::init() {
    if (!LayerBase::init()) {
        return false;
    }
    m_pSelectBg = eng::Sprite::create("content/bg/bg.jpg");
    // A missing background or bunting is tolerated; only the base init or the layout can make init
    // fail.
    if (m_pSelectBg != nullptr) {
        m_pSelectBg->setName("select_bg");
        addChild(m_pSelectBg, kZBackground);
        coverScreen(m_pSelectBg);
    }  // else the file reader has said which picture and what is wrong
    // Between the top corner buttons, as near the top edge on a tall screen as on a wide one.
    if (eng::Sprite* bunting = eng::Sprite::create("content/bg/select_bunting.png")) {
        bunting->setName(kBuntingName);
        addChild(bunting, kZBackground + 1);
        hangFromTop(bunting, 420.0f, 30.0f);
    }
    return configStudio();
}

eng::Scene* SelectLayer::createScene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(this);
    return scene;
}

bool SelectLayer::configStudio() {
    const char* layoutFile = "config/select.json";
    m_pSelectRoot = eng::GUIReader::getInstance()->widgetFromJsonFile(layoutFile);
    if (m_pSelectRoot == nullptr) {
        return false;  // the reader has said which file and why
    }
    addChild(m_pSelectRoot, kZLayout);

    m_pPageView =
        eng::ui::Helper::seekWidgetByName<eng::ui::PageView>(m_pSelectRoot, "select_PageView");
    // Without a page view the screen still opens, but nothing reports page turns.
    if (m_pPageView != nullptr) {
        m_pPageView->addEventListener([this](eng::Ref* sender, eng::ui::PageView::EventType type) {
            pageViewCallBack(sender, type);
        });
    } else {
        eng::logWarning("SelectLayer::configStudio: no page view select_PageView");
    }

    // The layout drops in from one screen height above with a bounce.
    eng::Vec2 p = m_pSelectRoot->getPosition();
    // Kept before the layout is moved off the screen, because relayout needs the resting place
    // when it cuts the drop short.
    m_selectRootHome = p;
    m_pSelectRoot->setPosition(p + CFVec2FromBottomLeft(0, SCREEN_SIZE.height));
    m_pSelectRoot->runAction(eng::EaseBounceOut::create(eng::MoveTo::create(0.5f, p)));

    for (int i = 0; i < 4; ++i) {
        auto* button =
            eng::ui::Helper::seekWidgetByName<eng::ui::Button>(m_pSelectRoot, kPetButtons[i]);
        m_pSelectButtons[i] = button;
        // The slot stays null and the other pets still work; getPetButton then returns null for
        // this index.
        if (button == nullptr) {
            eng::logWarning("SelectLayer::configStudio: no pet button %s", kPetButtons[i]);
            continue;
        }
        bindButton(button, kPetButtons[i], "SelectLayer",
                   [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                       onUIModelSelect(sender, type);
                   });
    }

    bindButtonEvent("public_btn_home");
    bindButtonEvent("public_btn_more");
    // The button for more games is hidden when the service has no page to show.
    if (auto* more = eng::ui::Helper::seekWidgetByName(m_pSelectRoot, "public_btn_more");
        more != nullptr && !CrossPromoService::getInstance()->hasPage()) {
        more->setVisible(false);
    }

    if (auto* music = eng::ui::Helper::seekWidgetByName<eng::ui::CheckBox>(m_pSelectRoot,
                                                                           "public_btn_music")) {
        music->setName("public_btn_music");
        bindMusicSwitch(music);
    }

    if (eng::Sprite* hand = eng::Sprite::create("content/select/hand.png")) {
        hand->setName(kHandName);
        addChild(hand, kZLayout);
        startHand(hand);
    }
    addPageDots();
    return true;
}

void SelectLayer::addPageDots() {
    // A row of dots under the cards: which page, and that more pets wait on the others.
    m_pPageDots = PageDots::create(m_pPageView, "select_page_dot_", "SelectLayer::addPageDots");
    if (m_pPageDots == nullptr) {
        return;
    }
    m_pPageDots->setName(kPageDotsName);
    m_pPageDots->setPosition(CFVec2InDesignFrame(480, 36));
    addChild(m_pPageDots, kZLayout);
    // They come once the layout has landed.
    m_pPageDots->setOpacity(0);
    // The opacity is set on the row, so it must cascade for the dots themselves to fade.
    m_pPageDots->setCascadeOpacityEnabled(true);
    // The fade runs from 0.4 to 0.6 seconds, so the dots are fully visible just after the 0.5
    // second drop ends.
    m_pPageDots->runAction(
        eng::Sequence::create(eng::DelayTime::create(0.4f), eng::FadeIn::create(0.2f), nullptr));
}

int SelectLayer::getShownPageDot() const {
    return m_pPageDots != nullptr ? m_pPageDots->getShownDot() : -1;
}

void SelectLayer::startHand(eng::Node* hand) {
    // From the right edge of the screen, a swipe to the left, again and again, low over the
    // cards' paws so it never hides a face, whatever the screen's shape.
    eng::Vec2 start(SCREEN_SIZE.width, DESIGN_OFFSET.height + kHandHeight);
    // relayout calls this again on the same hand. Without the stop, the old loop would go on
    // moving it alongside the new one.
    hand->stopAllActions();
    hand->setPosition(start);
    // Place puts the hand back at the edge each round, as MoveBy alone would carry it ever further
    // left. On a screen 960 wide it goes from x 960 to 660 in 0.8 seconds, then jumps back.
    hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::Place::create(start), eng::MoveBy::create(0.8f, eng::Vec2(-300, 0)), nullptr)));
}

void SelectLayer::relayout(const ScreenChange& change) {
    // This comes before the base relayout, so that works from the resting place and not from a
    // point in mid-fall.
    if (m_pSelectRoot != nullptr && m_pSelectRoot->getNumberOfRunningActions() > 0) {
        // Mid drop-in: it lands at once, where the new screen wants it.
        m_pSelectRoot->stopAllActions();
        m_pSelectRoot->setPosition(m_selectRootHome);
    }
    StudioLayer::relayout(change);
    // The hand is gone after the first page turn, and then it is not brought back.
    if (eng::Node* hand = getChildByName(kHandName)) {
        startHand(hand);
    }
}

// The name given here is also what onUIButtonClicked compares, so a button bound under a name it
// does not know does nothing.
void SelectLayer::bindButtonEvent(const std::string& name) {
    bindButton(eng::ui::Helper::seekWidgetByName<eng::ui::Button>(m_pSelectRoot, name), name,
               "SelectLayer", [this](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
                   onUIButtonClicked(sender, type);
               });
}

// Null for an index outside 0 to 3 as well as for a button the layout lacks.
eng::ui::Button* SelectLayer::getPetButton(int index) const {
    return index >= 0 && index < 4 ? m_pSelectButtons[index] : nullptr;
}

void SelectLayer::onUIModelSelect(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    // Other touch phases arrive here too; acting only on the end makes one tap open one
    // examination.
    if (button == nullptr || type != eng::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (button->getName() == kPetButtons[i]) {
            // The chosen pet answers with its voice as the examination opens.
            ModelLayer::playVoice(static_cast<ModelName>(i));
            if (s_fOpenExamination) {
                s_fOpenExamination(static_cast<ModelName>(i));
            }
            return;
        }
    }
}

void SelectLayer::pageViewCallBack(eng::Ref* /*sender*/, eng::ui::PageView::EventType type) {
    if (type == eng::ui::PageView::EventType::TURNING) {
        // Later turns find no hand and only update the dots.
        if (eng::Node* hand = getChildByName(kHandName)) {
            hand->removeFromParentAndCleanup(true);
        }
        if (m_pPageDots != nullptr) {
            m_pPageDots->showPage();
        }
    }
}

void SelectLayer::onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node == nullptr) {
        return;
    }
    const std::string& name = node->getName();
    if (name == "public_btn_home") {
        // The home button takes the back key's path, so both play the same sound and lead to the
        // same place.
        onKeyReleased();
    } else if (name == "public_btn_more") {
        KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
        CrossPromoService::getInstance()->show(MoreGameAnimationTypeSlide);
    }
}

// Returns true even when the home screen could not be built, so the key counts as handled either
// way.
bool SelectLayer::onKeyReleased() {
    KDAudioPlayer::getInstance()->playEffect("ui/button_previous.mp3");
    if (eng::Scene* home = HomeLayer::createScene()) {
        replaceDroppingBelow(home);
    }  // else its layout's reader has said what is wrong; the selection stays
    return true;
}

void SelectLayer::onEnter() {
    // The engine calls onEnter again when an examination above is popped, so the home music is
    // asked for on each return too.
    StudioLayer::onEnter();
    KDAudioPlayer::getInstance()->playBackGroundMusic(HomeLayer::kMusic);
}
