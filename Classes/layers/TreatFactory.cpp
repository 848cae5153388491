/*
 * Maps an ailment kind to the treatment screen that opens for it and to the sentence shown to the
 * child there. Both functions switch over the same five kinds and keep no state, so a new ailment
 * needs a case in each. The two outer injuries, glass and skin wound, have no case and end in the
 * default branches.
 */
#include "Classes/layers/TreatFactory.h"

#include "Classes/layers/BoneBreakTreatLayer.h"
#include "Classes/layers/FeverTreatLayer.h"
#include "Classes/layers/HalitosisTreatLayer.h"
#include "Classes/layers/LouseTreatLayer.h"
#include "Classes/layers/RashTreatLayer.h"
#include "Classes/layers/TreatLayer.h"
#include "Classes/model/InjureInfo.h"
#include "Classes/model/ModelLayer.h"
#include "engine/core/Core.h"

// Only the fever and bad breath texts hold a %s; the other three are plain, so the caller must
// cope with both forms.
const char* TreatFactory::whatToDo(int kind) {
    switch (kind) {
        case INJURE_RASH:
            return "Dip the cotton, then dab the spots!";
        case INJURE_BONE_BREAK:
            return "Roll the bandage round the leg!";
        case INJURE_LOUSE:
            return "Pick off the bugs, then dab the spot!";
        case INJURE_FEVER:
            return "Give %s a little injection!";
        case INJURE_HALITOSIS:
            return "Brush %s's teeth!";
        default:
            return "";
    }
}

TreatLayer* TreatFactory::create(int kind, ModelLayer* model) {
    switch (kind) {
        // One case per treatment screen: INJURE_RASH, INJURE_BONE_BREAK, INJURE_LOUSE,
        // INJURE_FEVER, INJURE_HALITOSIS.
        case INJURE_RASH:
            return RashTreatLayer::create(model);
        case INJURE_BONE_BREAK:
            return BoneBreakTreatLayer::create(model);
        case INJURE_LOUSE:
            return LouseTreatLayer::create(model);
        case INJURE_FEVER:
            return FeverTreatLayer::create(model);
        case INJURE_HALITOSIS:
            return HalitosisTreatLayer::create(model);
        default:
            break;
    }
    (void)model;
    // Reached for a kind such as INJURE_GLASS (1); callers must be ready for the null.
    eng::logWarning("TreatFactory: no treatment screen for ailment kind %d", kind);
    return nullptr;
}
