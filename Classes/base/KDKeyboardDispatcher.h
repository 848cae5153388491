#pragma once

#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Singleton.h"

// Hears the back key; returning true consumes it.
class KDKeyboardDispatcherDelegate {
public:
    virtual bool onKeyReleased() { return false; }

protected:
    ~KDKeyboardDispatcherDelegate() = default;
};

// A process-wide stack of back-key listeners: the most recently added is asked first.
class KDKeyboardDispatcher : public eng::Ref, public eng::Singleton<KDKeyboardDispatcher> {
public:
    // Appends a listener (duplicates allowed).
    void addDelegate(KDKeyboardDispatcherDelegate* delegate);
    // Removes the first entry equal to `delegate`, if any.
    void removeDelegate(KDKeyboardDispatcherDelegate* delegate);
    // Asks the listeners from the newest to the oldest until one consumes the key.
    virtual void onKeyBackClicked();

    const std::vector<KDKeyboardDispatcherDelegate*>& getDelegates() const { return m_vDelegates; }
    // Registers the keyboard listener again (after the engine dropped every listener).
    void registerListener();

private:
    friend class eng::Singleton<KDKeyboardDispatcher>;
    KDKeyboardDispatcher() = default;
    // Built on first use, its keyboard listener stays registered.
    void onCreated() { registerListener(); }

    std::vector<KDKeyboardDispatcherDelegate*> m_vDelegates;
    eng::EventListenerKeyboard* m_pListener = nullptr;
};
