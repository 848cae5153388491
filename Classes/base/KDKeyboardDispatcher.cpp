/*
 * Passes a released back key down a stack of delegates, newest first, until one returns true. The
 * stack holds plain pointers, so a delegate must remove itself before it is destroyed.
 */
#include "Classes/base/KDKeyboardDispatcher.h"

#include <algorithm>

void KDKeyboardDispatcher::registerListener() {
    auto* events = eng::Director::getInstance()->getEventDispatcher();
    // The release() balances the retain() below, which keeps m_pListener valid for addDelegate()
    // to query after the engine has dropped it.
    if (m_pListener != nullptr) {
        events->removeEventListener(m_pListener);
        m_pListener->release();
    }
    m_pListener = eng::EventListenerKeyboard::create();
    m_pListener->retain();
    m_pListener->onKeyReleased = [this](eng::EventKeyboard::KeyCode code, eng::Event*) {
        if (code == eng::EventKeyboard::KeyCode::KEY_BACK) {
            onKeyBackClicked();
        }
    };
    events->addEventListenerWithFixedPriority(m_pListener, 1);
}

void KDKeyboardDispatcher::addDelegate(KDKeyboardDispatcherDelegate* delegate) {
    // The engine may have dropped every listener (a director reset); hear the key again.
    if (m_pListener == nullptr || !m_pListener->isRegistered()) {
        registerListener();
    }
    m_vDelegates.push_back(delegate);
}

void KDKeyboardDispatcher::removeDelegate(KDKeyboardDispatcherDelegate* delegate) {
    auto it = std::find(m_vDelegates.begin(), m_vDelegates.end(), delegate);
    if (it != m_vDelegates.end()) {
        m_vDelegates.erase(it);
    }
}

void KDKeyboardDispatcher::onKeyBackClicked() {
    // The size is taken once; a listener may add or remove listeners while it is asked.
    size_t count = m_vDelegates.size();
    for (size_t i = count; i > 0; --i) {
        // Of three delegates, if the one at index 2 removes itself and index 1, one is left: i = 2
        // is skipped and index 0 is asked next.
        if (i - 1 >= m_vDelegates.size()) {
            continue;
        }
        KDKeyboardDispatcherDelegate* delegate = m_vDelegates[i - 1];
        if (delegate == nullptr) {
            continue;
        }
        if (delegate->onKeyReleased()) {
            break;
        }
    }
}
