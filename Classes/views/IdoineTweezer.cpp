/*
 * Hangs a cotton ball on the tweezers when they start to move and takes it off when they return to
 * the initial state, while the dry or soaked status is stored apart from the ball.
 */
#include "Classes/views/IdoineTweezer.h"

IdoineTweezer* IdoineTweezer::create(const char* file) {
    return eng::createWith(new IdoineTweezer(),
                           [&](IdoineTweezer* tweezer) { return tweezer->init(file); });
}

bool IdoineTweezer::init(const char* file) {
    return file != nullptr && initWithFile(file);
}

void IdoineTweezer::addCotton() {
    if (m_pCotton != nullptr) {
        return;
    }
    m_pCotton = eng::Sprite::create(kDryCotton);
    if (m_pCotton == nullptr) {
        eng::logWarning("IdoineTweezer: no cotton picture %s", kDryCotton);
        return;
    }
    m_pCotton->setPosition(eng::Vec2(10, 236));
    addChild(m_pCotton);
}

void IdoineTweezer::setTweezerStatus(IdoineTweezerStatus status) {
    if (m_pCotton == nullptr) {
        return;
    }
    m_eTweezerStatus = status;
    m_pCotton->setTexture(status != IdoineTweezerStatusDry ? kSoakedCotton : kDryCotton);
}

void IdoineTweezer::_changeToMoving() {
    // Worked out before the base call so that it sees the state being left. It is false when the
    // still and moving pictures are the same, and then no cotton is added.
    const bool switches =
        getState() != kids::KDSpriteStateMoving && getStillTexture() != getMovingTexture();
    KDTargetRectSprite::_changeToMoving();
    if (switches) {
        addCotton();
    }
}

void IdoineTweezer::_changeToInitial() {
    const bool switches =
        getState() != kids::KDSpriteStateInitial && getStillTexture() != getMovingTexture();
    KDTargetRectSprite::_changeToInitial();
    if (switches && m_pCotton != nullptr) {
        m_pCotton->removeFromParentAndCleanup(true);
        // Clearing the pointer lets the next addCotton make a new ball and keeps setTweezerStatus
        // from using a removed one.
        m_pCotton = nullptr;
    }
}
