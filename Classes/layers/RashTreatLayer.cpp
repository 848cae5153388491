/*
 * Runs the rash screen in two stages. createTool lays out the swab, bottle and rash and hands them
 * to the iodine handler; stepEnd, stored as the step callback, then fills a column with collar
 * buttons. The buttons' press, move and end reports drive one dragged sprite, m_pSelTool, which
 * dropSelTool clears before a new pull, after a release and when a necklace settles. A collar
 * released on the neck becomes a separate necklace sprite, whose closing action calls
 * necklaceSettled and so ends the treatment.
 */
#include "Classes/layers/RashTreatLayer.h"

#include <string>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/sprites/PositionTipNode.h"
#include "Classes/layers/TreatTools.h"
#include "Classes/model/InjureManger.h"
#include "Classes/model/ModelLayer.h"
#include "Classes/views/ButtonSprite2.h"
#include "Classes/views/DoctorTipLayer.h"
#include "Classes/views/IdoineTweezer.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace {

// The pattern must hold exactly one %d, and a result over 63 characters is cut. Index 3 with
// "content/necklet/necklet_%d.png" gives "content/necklet/necklet_3.png".
std::string collarFile(const char* pattern, int index) {
    char name[64];
    std::snprintf(name, sizeof(name), pattern, index);
    return name;
}

// The touch a collar button hands over with its report, as a point on `screen`.
bool touchOnScreen(eng::Ref* sender, eng::Node* screen, eng::Vec2& point, int& collar) {
    // The touch travels as the button's user object. When either cast fails, the result is false
    // and `point` and `collar` keep the caller's values.
    auto* button = dynamic_cast<ButtonSprite2*>(sender);
    auto* touch = button != nullptr ? dynamic_cast<eng::Touch*>(button->getUserObject()) : nullptr;
    if (touch == nullptr) {
        return false;
    }
    point = screen->convertToNodeSpace(touch->getLocation());
    collar = button->getTag();
    return true;
}

}  // namespace

RashTreatLayer* RashTreatLayer::create(ModelLayer* model) {
    return eng::createWith(new RashTreatLayer(),
                           [&](RashTreatLayer* layer) { return layer->init(model); });
}

// Gives back the counted reference if a collar is still being dragged when the screen goes.
RashTreatLayer::~RashTreatLayer() {
    setSelTool(nullptr);
}

void RashTreatLayer::setSelTool(eng::Sprite* sprite) {
    if (sprite == m_pSelTool) {
        return;
    }
    // The new sprite is retained and stored before the old one is released, so the member never
    // points at a sprite whose last reference has just gone.
    if (sprite != nullptr) {
        sprite->retain();
    }
    eng::Sprite* old = m_pSelTool;
    m_pSelTool = sprite;
    if (old != nullptr) {
        old->release();
    }
}

bool RashTreatLayer::init(ModelLayer* model) {
    if (!TreatLayer::init() || model == nullptr) {
        return false;
    }
    m_pModelLayer = model;
    createTool();
    m_stepEndCallback = [this](int step) { stepEnd(step); };
    return true;
}

void RashTreatLayer::createTool() {
    eng::Sprite* tray = TreatTools::createTray(this);
    m_pSwab = IdoineTweezer::create("content/game/tweezers_2_d.png");
    m_pBottle = eng::Sprite::create(RashIodineHandler::kBottleOff);
    m_pRash = eng::Sprite::create("content/game/skin_2.png");
    // One missing piece clears all three pointers, so the getters agree and the handler is never
    // started with a partial set. init still succeeds, leaving a screen without tools.
    if (tray == nullptr || m_pSwab == nullptr || m_pBottle == nullptr || m_pRash == nullptr) {
        eng::logWarning("RashTreatLayer: the tray, the swab, the bottle or the rash is missing");
        m_pSwab = nullptr;
        m_pBottle = nullptr;
        m_pRash = nullptr;
        return;
    }
    const eng::Rect rash = InjureManger::getInstance()->getBoneRect("rash");

    m_pSwab->setMovingTexture("content/game/tweezers_u.png");
    m_pSwab->setCollisionRect(eng::Rect(10, 236, 30, 30));
    TreatTools::placeOnTray(m_pSwab, eng::Vec2(80, 320));
    // After its first trip the swab rests lower on the tray.
    m_pSwab->setStartLocation(eng::Vec2(80, 200));
    // The swab gets two targets, this fixed rectangle and, below, the bottle sprite.
    m_pSwab->addTargetRect(rash);
    tray->addChild(m_pSwab, 10);

    m_pBottle->setPosition(CFVec2InDesignFrame(480, 160));
    addChild(m_pBottle, 99);
    m_pSwab->addTargetRect(m_pBottle);

    m_pRash->setName(kRashName);
    // The picture is centred three quarters of the way along the rectangle on both axes, not in
    // its middle: a rectangle from x 100 to 200 has its middle at 150, so the picture goes to 175.
    m_pRash->setPosition(
        eng::Vec2((rash.getMidX() + rash.getMaxX()) / 2, (rash.getMidY() + rash.getMaxY()) / 2));
    addChild(m_pRash, 99);

    m_handler.init(m_pRash, m_pBottle, m_pSwab, this);
}

// The step number is not used. A further report while the column exists does nothing, so the
// collars are not added twice.
void RashTreatLayer::stepEnd(int /*step*/) {
    if (m_pTray == nullptr || m_pCollarColumn != nullptr) {
        return;
    }
    m_pCollarColumn = eng::ui::ListView::create();
    m_pCollarColumn->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    m_pCollarColumn->setBounceEnabled(true);
    m_pCollarColumn->setContentSize(eng::Size(90, SCREEN_SIZE.height));
    m_pCollarColumn->setPosition(eng::Vec2(55, 70));
    m_pTray->addChild(m_pCollarColumn);
    for (int i = 0; i < kCollarCount; ++i) {
        // Each collar has a cell of 80 by 100 with its button at the centre, (40, 50). Eleven
        // cells need at least 1100 units of height, hence the scrolling.
        eng::ui::Layout* item = eng::ui::Layout::create();
        item->setContentSize(eng::Size(80, 100));
        item->setTag(i);
        m_pCollarColumn->pushBackCustomItem(item);
        const std::string icon = collarFile("content/necklet/icon/necklet_%d.png", i);
        ButtonSprite2* button = ButtonSprite2::create(icon.c_str());
        if (button == nullptr) {
            eng::logWarning("RashTreatLayer: no collar icon %s", icon.c_str());
            // The empty cell stays in the column, so the other collars keep their places and
            // numbers.
            continue;
        }
        button->setPosition(eng::Vec2(40, 50));
        // touchOnScreen reads this tag back as the collar number, which picks the large picture to
        // drag.
        button->setTag(i);
        button->setOnClickListener(this, &RashTreatLayer::onNecklaceTouchBegin);
        button->setOnMovedListener(this, &RashTreatLayer::onNecklaceTouchMoved);
        button->setOnEndedListener(this, &RashTreatLayer::onNecklaceTouchEnd);
        button->setOnTouchListener(this, &RashTreatLayer::onNecklaceTouch);
        item->addChild(button);
    }
    Treatment::emitStep("rash", "collars_shown");
    if (m_pModelLayer != nullptr) {
        DoctorTipLayer::speakLine(kCollarLine, m_pModelLayer->getModelName());
    }
}

// A neck rectangle at (200, 300) sized 80 by 60 gives (240, 330). The marker stands here and the
// dropped collar flies here.
eng::Vec2 RashTreatLayer::getTipPostion() const {
    const eng::Rect neck = InjureManger::getInstance()->getBoneRect("neck");
    return neck.origin + eng::Vec2(neck.size.width / 2, neck.size.height / 2);
}

void RashTreatLayer::onNecklaceTouchBegin(eng::Ref* button) {
    eng::Vec2 at;
    int collar = 0;
    if (!touchOnScreen(button, this, at, collar)) {
        return;
    }
    dropSelTool();  // a collar still held by another finger
    const std::string file = collarFile("content/necklet/necklet_%d.png", collar);
    eng::Sprite* sprite = eng::Sprite::create(file);
    if (sprite == nullptr) {
        eng::logWarning("RashTreatLayer: no collar picture %s", file.c_str());
        return;
    }
    sprite->setPosition(at);
    // Order 200 draws the dragged collar over the rash and bottle at 99 and a settled necklace at
    // 100.
    addChild(sprite, 200);
    setSelTool(sprite);
    if (kids::PositionTipNode* tip = kids::PositionTipNode::create()) {
        tip->setPosition(getTipPostion());
        // dropSelTool finds the marker by this name; no pointer to it is kept.
        tip->setName(kTipName);
        addChild(tip);
    }
    Treatment::emitStep("rash", "collar_pulled", {{"collar", collar}});
}

void RashTreatLayer::onNecklaceTouchMoved(eng::Ref* button) {
    eng::Vec2 at;
    int collar = 0;
    // A press that produced no picture leaves nothing to move.
    if (m_pSelTool != nullptr && touchOnScreen(button, this, at, collar)) {
        m_pSelTool->setPosition(at);
    }
}

void RashTreatLayer::onNecklaceTouch(eng::Ref* /*button*/) {}

void RashTreatLayer::onNecklaceTouchEnd(eng::Ref* button) {
    eng::Vec2 at;
    int collar = 0;
    // An end report without a usable touch still clears the drag, so no picture or marker is left
    // behind.
    if (m_pSelTool == nullptr || !touchOnScreen(button, this, at, collar)) {
        dropSelTool();
        return;
    }
    // The picture the collar showed, kept past the dragged sprite's removal.
    eng::RefPtr<eng::Texture2D> picture(m_pSelTool->getTexture());
    dropSelTool();
    const eng::Rect neck = InjureManger::getInstance()->getBoneRect("neck");
    // `at` is in this screen's space while the neck rectangle is tested in world space, so the
    // point is converted back first.
    const bool onNeck = neck.containsPoint(convertToWorldSpace(at));
    Treatment::emitStep("rash", "collar_dropped", {{"collar", collar}, {"on_neck", onNeck}});
    if (!onNeck || picture == nullptr) {
        return;
    }
    // A second collar dropped while the first is still flying or resting only changes the picture.
    // The running sequence goes on, so the treatment ends once, 0.6 seconds after the first drop.
    if (auto* necklace = dynamic_cast<eng::Sprite*>(getChildByName(kNecklaceName))) {
        necklace->setTexture(picture.get());
        return;
    }
    eng::Sprite* necklace = eng::Sprite::createWithTexture(picture.get());
    necklace->setName(kNecklaceName);
    necklace->setPosition(at);
    addChild(necklace, 100);
    necklace->runAction(eng::Sequence::create(
        eng::MoveTo::create(kSettleFly, getTipPostion()), eng::DelayTime::create(kSettlePause),
        eng::CallFunc::create([this]() { necklaceSettled(); }), nullptr));
}

void RashTreatLayer::dropSelTool() {
    if (eng::Node* tip = getChildByName(kTipName)) {
        tip->removeFromParentAndCleanup(true);
    }
    if (m_pSelTool != nullptr) {
        // The counted reference keeps the sprite alive through its removal; setSelTool then lets
        // it go.
        m_pSelTool->removeFromParentAndCleanup(true);
        setSelTool(nullptr);
    }
}

void RashTreatLayer::necklaceSettled() {
    // A collar pulled meanwhile loses its button with the tray, and so its end report.
    dropSelTool();
    // The column goes with the tray, so the pointer is cleared before treatEnd runs.
    m_pCollarColumn = nullptr;
    Treatment::emitStep("rash", "collar_settled");
    treatEnd();
}
