// One outer injury on the pet: the splinter or the wound, with the treatment status every
// outer-injury tool reads and advances, so the tools can only be used in their order.
#pragma once

#include <cstdint>

#include "Classes/model/InjureInfo.h"
#include "engine/render/Render.h"

class InjureSprite : public eng::Sprite {
public:
    // Status values.
    static constexpr int32_t kStatusUntreated = 0;
    static constexpr int32_t kStatusSplinterOut = 1;  // splinter pulled; wound disinfected
    static constexpr int32_t kStatusHoleClean = 2;    // splinter's hole disinfected
    static constexpr int32_t kStatusCovered = 99;     // band-aid on

    static InjureSprite* create(InjureInfo* info) {
        return eng::createWith<InjureSprite>(&InjureSprite::init, info);
    }
    InjureSprite() = default;

    // Status 0, the picture of the kind ("content/game/skin_2.png" wound,
    // "content/game/glass_2.png" splinter), placed at the injury's position.
    virtual bool init(InjureInfo* info);

    InjureInfo* getInjureInfo() const { return m_pInjureInfo.get(); }
    int32_t getKind() const { return m_pInjureInfo ? m_pInjureInfo->m_iKind : -1; }
    int32_t getStatus() const { return m_iStatus; }
    // Advances the treatment and tells the trace.
    void setStatus(int32_t status);

    // Kept counted: the builder's list of injuries is gone once the screen has its sprites.
    eng::RefPtr<InjureInfo> m_pInjureInfo;
    int32_t m_iStatus = 0;
};
