/*
 * Builds a modal tip on a half-dark layer, picks its sentence by kind, fits it into the speech
 * box, speaks it and decides which touches may close it. init must run before showTip or setText,
 * since both write to the label it makes. Closing hangs on m_bCanClose, which becomeClosable sets
 * when the doctor's movement completes, when there is no doctor, or when the fallback timer runs
 * out. The touch handlers read that flag and the ids of guarded touches before they call
 * closeLayer.
 */
#include "Classes/views/DoctorTipLayer.h"

#include <sstream>
#include <vector>

#include "Classes/DesignSpace.h"
#include "Classes/base/GameText.h"
#include "Classes/base/ParentsSettings.h"
#include "Classes/base/VoicePlayer.h"
#include "Classes/events/GameEvents.h"
#include "Classes/model/KdToolUtil.h"
#include "engine/anim/Anim.h"
#include "engine/render/Render.h"

const char* const DoctorTipLayer::kPetNames[4] = {"Rover", "Jackie", "Ringo", "Miss Pirss"};
const char* const DoctorTipLayer::kFontFile = "config/studio_fonts/GROBOLD.ttf";

namespace {

const char* const kCloseFallbackKey = "closeFallback";

std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

}  // namespace

std::string DoctorTipLayer::getTipFormat(DoctorTipype type) {
    switch (type) {
        case TIP_HURT:
            return "Oh, no! %s seems to be hurt! Let's investigate. ";
        case TIP_INVESTIGATE:
            return "Try to drag the instruments to investigate internal injury.";
        case TIP_HEALED:
            return "Congratulations! You healed %s! ";
        case TIP_RECOVERING:
            return "Now that %s is recovering, choose some gifts and take a photo. ";
        // A kind without a sentence, or a value outside the enum, yields an empty string;
        // getTipText passes it on and showTip then leaves the label and the voice alone.
        case TIP_OUTER_CURED:
        default:
            return "";
    }
}

std::string DoctorTipLayer::getPetName(ModelName model) {
    const int index = static_cast<int>(model);
    // The range check keeps the array read in bounds: 2 gives "Ringo", while -1 and 4 give an
    // empty name.
    return index >= 0 && index < 4 ? kPetNames[index] : "";
}

std::string DoctorTipLayer::formatLine(const std::string& format, ModelName model) {
    // The sentence is translated with %s still in it and the name on its own; only then are the
    // two joined.
    return GameText::withName(tr(format), tr(getPetName(model)));
}

std::string DoctorTipLayer::getTipText(DoctorTipype type, ModelName model) {
    const std::string format = getTipFormat(type);
    return format.empty() ? "" : formatLine(format, model);
}

bool DoctorTipLayer::speakLine(const std::string& format, ModelName model) {
    return VoicePlayer::getInstance()->speak(formatLine(format, model));
}

bool DoctorTipLayer::init(ModelName model) {
    if (!CoverLayer::init()) {
        return false;
    }
    // The whole screen, however tall or wide; a resize sizes it again (a full-screen layer).
    m_pColorLayer =
        eng::LayerColor::create(eng::Color4B(0, 0, 0, 128), SCREEN_SIZE.width, SCREEN_SIZE.height);
    m_pColorLayer->setPosition(eng::Vec2(0, 0));
    addChild(m_pColorLayer);

    initStudio(model);

    m_pDialogBox = eng::Sprite::create("content/game/dialogbox_bg.png");
    if (m_pDialogBox == nullptr) {
        eng::logWarning("DoctorTipLayer::init: no speech box content/game/dialogbox_bg.png");
        m_pDialogBox = eng::Sprite::create();
        // The empty sprite needs a size because the label is centred on it: 340 by 300 puts the
        // label at (170, 150).
        m_pDialogBox->setContentSize(eng::Size(kTextWidth, kTextHeight));
    }
    m_pDialogBox->setPosition(CFVec2InDesignFrame(581, 317));
    m_pColorLayer->addChild(m_pDialogBox, 100);

    m_pLabel =
        eng::Label::createWithTTF(" ", kFontFile, kFontSize, eng::Size(kTextWidth, kTextHeight),
                                  eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    m_pLabel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    const eng::Size& box = m_pDialogBox->getContentSize();
    m_pLabel->setPosition(eng::Vec2(box.width / 2, box.height / 2));
    m_pLabel->setTextColor(eng::Color4B(92, 58, 33, 255));
    m_pDialogBox->addChild(m_pLabel);

    // Without this a doctor whose movement never ends would keep the child locked in.
    scheduleOnce(
        [this](float) {
            // The flag can be set before this timer is even scheduled, as when initStudio finds no
            // doctor, so the callback checks it again.
            if (!m_bCanClose) {
                eng::log(
                    "DoctorTipLayer: the doctor's movement did not end within %.1f s; "
                    "the tip closes on the next tap",
                    static_cast<double>(kCloseFallbackSeconds));
                becomeClosable();
            }
        },
        kCloseFallbackSeconds, kCloseFallbackKey);
    return true;
}

void DoctorTipLayer::initStudio(ModelName model) {
    m_pDoctor = KdToolUtil::getToolArmture(model);
    if (m_pDoctor == nullptr) {
        eng::logWarning(
            "DoctorTipLayer::initStudio: no doctor for model %d; the tip closes on a tap",
            static_cast<int>(model));
        becomeClosable();
        return;
    }
    m_pDoctor->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    m_pDoctor->setPosition(eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
    m_pColorLayer->addChild(m_pDoctor, 100);
    // The callback is set before play so that the end of the movement cannot be missed. Only
    // COMPLETE unlocks the tip; other movement events are ignored.
    m_pDoctor->getAnimation()->setMovementEventCallFunc(
        [this](eng::Armature*, eng::MovementEventType type, const std::string&) {
            if (type == eng::MovementEventType::COMPLETE) {
                becomeClosable();
            }
        });
    m_pDoctor->getAnimation()->play("doctor", -1, -1);
}

void DoctorTipLayer::becomeClosable() {
    m_bCanClose = true;
    unschedule(kCloseFallbackKey);
}

void DoctorTipLayer::showTip(DoctorTipype type, ModelName model) {
    m_eTipType = type;
    const std::string text = getTipText(type, model);
    if (text.empty()) {
        return;
    }
    setText(text);
    GameEvents::emit("tip_shown",
                     {{"type", static_cast<int>(type)}, {"text", m_pLabel->getString()}});
    // Most children this age cannot read it yet: the doctor says it too.
    VoicePlayer::getInstance()->speak(m_pLabel->getString());
}

// Tries sizes from 45 down to 25 in steps of 1 and takes the first that passes both tests: each
// word at most 340 wide, the wrapped text at most 300 high. If none passes, the loop ends at 24,
// which is used without being measured.
void DoctorTipLayer::setText(const std::string& text) {
    // The sentence shrinks until its lines fit the box and no word is split across lines.
    const std::vector<std::string> words = wordsOf(text);
    float size = kFontSize;
    for (; size > kMinFontSize; size -= 1.0f) {
        bool fits = true;
        for (const std::string& word : words) {
            // The label itself is the measuring tool. A zero size means no wrapping, so the width
            // found is the word's own.
            m_pLabel->initWithTTF(word, kFontFile, size, eng::Size::ZERO,
                                  eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
            if (m_pLabel->getContentSize().width > kTextWidth) {
                fits = false;
                break;
            }
        }
        if (fits) {
            m_pLabel->initWithTTF(text, kFontFile, size, eng::Size(kTextWidth, 0),
                                  eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
            fits = m_pLabel->getContentSize().height <= kTextHeight;
        }
        if (fits) {
            break;
        }
    }
    m_fFontSize = size;
    // After measuring, the label has no fixed height and may even hold a single word, so the full
    // sentence is set again in the box that centres it vertically.
    m_pLabel->initWithTTF(text, kFontFile, size, eng::Size(kTextWidth, kTextHeight),
                          eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
}

bool DoctorTipLayer::onTouchBegan(eng::Touch* touch, eng::Event* event) {
    const bool claimed = CoverLayer::onTouchBegan(touch, event);
    if (isTapGuarded()) {
        if (touch != nullptr) {
            // The id is kept because the finger may lift after the guard has ended; onTouchEnded
            // would then take it for a fresh tap and could close the tip.
            m_guardedTouches.insert(touch->getID());
        }
        return claimed;
    }
    if (m_bCanClose && ParentsSettings::easyTouchOn()) {
        closeLayer();
    }
    return claimed;
}

void DoctorTipLayer::onTouchCancelled(eng::Touch* touch, eng::Event* /*event*/) {
    // erase both tests for the id and forgets it, so a later touch with the same id is not
    // swallowed.
    if (touch != nullptr && m_guardedTouches.erase(touch->getID()) > 0) {
        return;
    }
    if (m_bCanClose && ParentsSettings::easyTouchOn()) {
        closeLayer();
    }
}

void DoctorTipLayer::onTouchEnded(eng::Touch* touch, eng::Event* /*event*/) {
    if (touch != nullptr && m_guardedTouches.erase(touch->getID()) > 0) {
        return;
    }
    if (m_bCanClose) {
        closeLayer();
        return;
    }
    // The nod takes 0.2 s: 0.08 up to 1.06 and 0.12 back to 1.0. While it runs its tag is found,
    // so quick taps do not start a second one on the same scale.
    if (m_pDialogBox != nullptr && m_pDialogBox->getActionByTag(kNodTag) == nullptr) {
        eng::Action* nod = eng::Sequence::create(eng::ScaleTo::create(0.08f, 1.06f),
                                                 eng::ScaleTo::create(0.12f, 1.0f), nullptr);
        nod->setTag(kNodTag);
        m_pDialogBox->runAction(nod);
    }
}

void DoctorTipLayer::closeLayer() {
    if (m_bClosed) {
        return;
    }
    // Set before the callback can run, so a second call from there, or from the release of an easy
    // touch that has already closed the tip, returns at once.
    m_bClosed = true;
    // The owner may drop its last reference in the callback; stay alive until removed.
    eng::RefPtr<DoctorTipLayer> keep(this);
    VoicePlayer::getInstance()->stop();
    GameEvents::emit("tip_closed",
                     {{"type", static_cast<int>(m_eTipType)}, {"text", m_pLabel->getString()}});
    CoverLayer::closeLayer();
}
