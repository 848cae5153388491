/*
 * Drags a sprite under a finger, swaps its picture as its state changes and sends it back to a
 * start location. Accepted steps in onTouchMoved raise m_iMoveCount, which onTouchEnded uses to
 * tell a click from a drag. The state goes from initial to moving to backing, and returns to
 * initial when the glide's closing callback runs. m_pReturnAction is a retained reference to that
 * glide, so it has to be dropped through forgetReturnAction. Between onEnter and onExit a loss of
 * focus also cancels the touch.
 */
#include "Classes/Depends/sprites/KDSprite.h"

#include <memory>

#include "Classes/DesignSpace.h"

namespace kids {

const char* const KDSprite::kLoseFocusNotification = "NotifyGLViewWillLoseFocus";

KDSprite* KDSprite::create(const std::string& fileName) {
    return eng::createWith(new KDSprite(), &KDSprite::initWithFile, fileName);
}

KDSprite* KDSprite::createWithFrameName(const std::string& frameName) {
    return eng::createWith(new KDSprite(), &KDSprite::initWithSpriteFrameName, frameName);
}

KDSprite::~KDSprite() {
    forgetReturnAction();
}

bool KDSprite::initWithFile(const std::string& fileName) {
    if (!KDBaseSprite::initWithFile(fileName)) {
        return false;
    }
    _initialization(fileName);
    return true;
}

bool KDSprite::initWithSpriteFrameName(const std::string& frameName) {
    if (!KDBaseSprite::initWithSpriteFrameName(frameName)) {
        return false;
    }
    _initialization(frameName);
    return true;
}

void KDSprite::_initialization(const std::string& name) {
    m_strStillTexture = name;
    m_strMovingTexture = name;
    m_startLocation = eng::Vec2(0.0f, 0.0f);
    m_bMovableRectSet = false;
    m_movableArea = nullptr;
}

void KDSprite::setMovableRect(const eng::Rect& rect) {
    // DESIGN_OFFSET is taken off here and added again in getMovableRect, so the range shifts with
    // it. With an offset width of 100, x 300 is kept as 200; if the width later becomes 150, the
    // range starts at 350.
    m_movableRect =
        eng::Rect(rect.origin.x - DESIGN_OFFSET.width, rect.origin.y - DESIGN_OFFSET.height,
                  rect.size.width, rect.size.height);
    m_bMovableRectSet = true;
    m_movableArea = nullptr;
}

void KDSprite::setMovableArea(std::function<eng::Rect()> area) {
    m_movableArea = std::move(area);
}

eng::Rect KDSprite::getMovableRect() const {
    if (m_movableArea) {
        return m_movableArea();
    }
    if (m_bMovableRectSet) {
        return eng::Rect(m_movableRect.origin.x + DESIGN_OFFSET.width,
                         m_movableRect.origin.y + DESIGN_OFFSET.height, m_movableRect.size.width,
                         m_movableRect.size.height);
    }
    // The screen as it is now, not as it was when the sprite was made.
    auto* director = eng::Director::getInstance();
    return eng::Rect(director->getVisibleOrigin(), director->getVisibleSize());
}

void KDSprite::moveStartLocation(const eng::Vec2& location) {
    const eng::Vec2 move = location - m_startLocation;
    m_startLocation = location;
    // A running glide (or any move) follows the drift and ends shifted as far.
    setPosition(getPosition() + move);
}

void KDSprite::setKDSpriteDelegate(KDSpriteDelegate* delegate) {
    addKDTouchDelegate(delegate);
    m_pSpriteDelegate = delegate;
}

void KDSprite::setStillTexture(const std::string& fileName) {
    if (fileName != m_strStillTexture) {
        m_strStillTexture = fileName;
    }
}

void KDSprite::setMovingTexture(const std::string& fileName) {
    if (fileName != m_strMovingTexture) {
        m_strMovingTexture = fileName;
    }
}

void KDSprite::setActionRect(const eng::Rect& rect) {
    if (rect.size.width > 0.0f && rect.size.height > 0.0f) {
        m_actionRect = rect;
        m_bActionRectSet = true;
    }
}

void KDSprite::showPicture(const std::string& fileName) {
    auto* texture = eng::TextureCache::getInstance()->addImage(fileName);
    if (texture == nullptr) {
        return;  // the cache has logged it; the current picture stays
    }
    setTexture(texture);
    setTextureRect(eng::Rect(eng::Vec2::ZERO, texture->getContentSize()));
}

void KDSprite::_changeToInitial() {
    if (m_eState == KDSpriteStateInitial) {
        return;
    }
    m_eState = KDSpriteStateInitial;
    if (m_strStillTexture != m_strMovingTexture) {
        showPicture(m_strStillTexture);
    }
}

void KDSprite::_changeToMoving() {
    if (m_eState == KDSpriteStateMoving) {
        return;
    }
    m_eState = KDSpriteStateMoving;
    if (m_strStillTexture != m_strMovingTexture) {
        showPicture(m_strMovingTexture);
    }
}

void KDSprite::_changeToBacking() {
    // Only the state changes; the moving picture stays up until _changeToInitial runs at the end
    // of the glide.
    m_eState = KDSpriteStateBacking;
}

// Gives up the reference without stopping the action; to halt the glide, call stopAction first,
// while the pointer is still held.
void KDSprite::forgetReturnAction() {
    if (m_pReturnAction != nullptr) {
        m_pReturnAction->release();
        m_pReturnAction = nullptr;
    }
}

bool KDSprite::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    if (!KDBaseSprite::onTouchBegan(touch, event)) {
        return false;
    }
    // A finger can catch the sprite in mid-glide. The glide stops even if the grab limit below
    // refuses the touch, and its closing callback then does not report an arrival.
    if (m_pReturnAction != nullptr) {
        stopAction(m_pReturnAction);
        forgetReturnAction();
    }
    m_iMoveCount = 0;
    if (m_bActionRectSet) {
        // The grab rectangle is measured from the bounding box's origin, converted into the
        // sprite's own space. If that corner is (0, 0), an action rectangle at (20, 10) sized 50
        // by 40 covers x 20 to 70 and y 10 to 50.
        eng::Rect box = getBoundingBox();
        eng::Vec2 corner = convertToNodeSpace(
            getParent() != nullptr ? getParent()->convertToWorldSpace(box.origin) : box.origin);
        eng::Rect grab(m_actionRect.origin + corner, m_actionRect.size);
        return grab.containsPoint(convertToNodeSpace(touch->getLocation()));
    }
    return true;
}

void KDSprite::onTouchMoved(eng::Touch* touch, eng::Event* event) {
    if (!getTouchable() || !m_bMovable || touch == nullptr) {
        return;
    }
    KDBaseSprite::onTouchMoved(touch, event);
    const eng::Size size = getContentSize();
    // The test looks at where the centre would land. With a range ending at x 500 and the centre
    // at 495, a delta of 3 is accepted but 8 is refused, leaving position, state and click count
    // unchanged.
    eng::Vec2 centre = convertToWorldSpace(eng::Vec2(size.width * 0.5f, size.height * 0.5f));
    eng::Vec2 delta = touch->getDelta();
    if (getMovableRect().containsPoint(centre + delta)) {
        _changeToMoving();
        ++m_iMoveCount;
        setPosition(getPosition() + delta);
    } else {
        eng::log("KDSprite %s out of movable range.", m_strStillTexture.c_str());
    }
}

void KDSprite::_onTouchEndedFunction() {
    switch (m_eTouchEndHandleType) {
        case KDSpriteTouchEndHandleTypeBack:
            backToStartLocation();
            break;
        case KDSpriteTouchEndHandleTypeInertia:
            _inertiaFront();
            break;
        case KDSpriteTouchEndHandleTypeNone:
            break;
    }
}

void KDSprite::onTouchEnded(eng::Touch* touch, eng::Event* event) {
    if (!getTouchable()) {
        return;
    }
    // The state must leave moving first, because backToStartLocation refuses to run in it. The end
    // handling also comes before onItemClicked, so a click handler runs after the glide has been
    // started.
    _changeToBacking();
    _onTouchEndedFunction();
    KDBaseSprite::onTouchEnded(touch, event);
    // Four accepted steps still make a click; five make a drag.
    if (m_iMoveCount <= kClickMaxMoves && m_pSpriteDelegate != nullptr) {
        m_pSpriteDelegate->onItemClicked(this);
    }
}

void KDSprite::onTouchCancelled(eng::Touch* touch, eng::Event* event) {
    if (getTouchable()) {
        KDBaseSprite::onTouchCancelled(touch, event);
    }
}

void KDSprite::backToStartLocation() {
    if (m_eState == KDSpriteStateMoving) {
        return;
    }
    _changeToBacking();
    // The callback is built before the sequence exists, so it captures a shared slot that is
    // filled in afterwards. Comparing the slot with m_pReturnAction keeps a replaced glide from
    // dropping the reference to its successor.
    auto holder = std::make_shared<eng::Action*>(nullptr);
    auto* sequence =
        eng::Sequence::create(eng::MoveTo::create(kBackDuration, m_startLocation),
                              eng::CallFunc::create([this, holder]() {
                                  if (m_pReturnAction != nullptr && m_pReturnAction == *holder) {
                                      forgetReturnAction();
                                  }
                                  _changeToInitial();
                                  if (m_pSpriteDelegate != nullptr) {
                                      m_pSpriteDelegate->onItemBackToStartLocation(this);
                                  }
                              }),
                              nullptr);
    *holder = sequence;
    forgetReturnAction();
    m_pReturnAction = sequence;
    m_pReturnAction->retain();
    runAction(sequence);
}

void KDSprite::_onApplicationWillEnterForeground(eng::Ref* /*object*/) {
    // There is no touch to pass on, so overrides must accept null. The call is virtual and reaches
    // a subclass's own cancel handling.
    onTouchCancelled(nullptr, nullptr);
    // The touch is over for this sprite: the finger lifting later must not end it a second time.
    releaseTouchInProgress();
    if (m_pSpriteDelegate != nullptr) {
        m_pSpriteDelegate->onItemBecomeActive(this);
    }
}

void KDSprite::onEnter() {
    KDBaseSprite::onEnter();
    // The callback captures this, so the observer must be removed again in onExit.
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](eng::Ref* object) { _onApplicationWillEnterForeground(object); },
        kLoseFocusNotification, nullptr);
}

void KDSprite::onExit() {
    eng::NotificationCenter::getInstance()->removeObserver(this, kLoseFocusNotification);
    KDBaseSprite::onExit();
}

}  // namespace kids
