/*
 * Creates the injury records of one visit: a fixed pair of outer ones and one random hidden
 * ailment. The draw relies on the ailment kinds being consecutive numbers from 2 up, with bad
 * breath last, so reordering InjureKind changes what each pet can get.
 */
#include "Classes/model/InjureBuilder.h"

#include "Classes/DesignSpace.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/events/GameEvents.h"

std::vector<eng::RefPtr<InjureInfo>> InjureBuilder::getFirstStepSymtoms() {
    std::vector<eng::RefPtr<InjureInfo>> list;
    InjureInfo* glass = InjureInfo::create();
    glass->m_iKind = INJURE_GLASS;
    glass->m_position = CFVec2InDesignFrame(425, 375);
    list.emplace_back(glass);
    InjureInfo* wound = InjureInfo::create();
    wound->m_iKind = INJURE_SKIN_WOUND;
    wound->m_position = CFVec2InDesignFrame(583, 385);
    list.emplace_back(wound);
    return list;
}

InjureInfo* InjureBuilder::getSecondStepSymtom(ModelName model) {
    InjureInfo* info = InjureInfo::create();
    const uint32_t r = eng::Random::next();
    if (isDogModel(model)) {
        // The remainder is 0 to 4: r = 13 gives 3 + 2 = 5, a fever.
        info->m_iKind = static_cast<int32_t>(r % 5) + 2;
    } else {
        // The mask keeps 0 to 3, so the sum stops at 5 and a cat cannot draw INJURE_HALITOSIS (6).
        info->m_iKind = static_cast<int32_t>(r & 3u) + 2;
    }
    if (info->m_iKind == INJURE_BONE_BREAK) {
        info->m_iBoneIndex = 0;
    }
    GameEvents::emit("ailment_drawn", {{"model", static_cast<int>(model)},
                                       {"kind", info->m_iKind},
                                       {"bone", info->m_iBoneIndex},
                                       {"easy_touch", ParentsSettings::easyTouchOn()}});
    return info;
}
