#pragma once

#include <functional>

#include "Classes/base/LayerBase.h"

// A pop-up that swallows every touch while it is in the running scene, so nothing beneath it
// reacts. It lets the back key fall through to the screen beneath.
class CoverLayer : public LayerBase {
public:
    KV_CREATE_FUNC(CoverLayer)
    // LayerBase's initialisation.
    bool init() override;

    // Registers the swallowing touch listener once.
    virtual void registTouchEvent();
    // Calls m_fCloseCallback (if set), then removes the cover.
    virtual void closeLayer();

    // Back-key registration, then the touch listener; touches already down are cancelled.
    void onEnter() override;
    // Back-key removal, then the touch listener goes.
    void onExit() override;
    // The back key is not the cover's business.
    bool onKeyReleased() override { return false; }

    // Began claims every touch; the others do nothing. Subclasses override them.
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    using LayerBase::onKeyReleased;

    // Called by closeLayer() just before the cover removes itself.
    std::function<void(CoverLayer*)> m_fCloseCallback;

protected:
    CoverLayer() = default;

    eng::EventListenerTouchOneByOne* m_pTouchListener = nullptr;
};
