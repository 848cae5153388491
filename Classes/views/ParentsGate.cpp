/*
 * Runs one multiplication question as a modal layer and turns its end into a single reported
 * result. show() attaches the gate, onEnter() registers it in a file-wide pointer and announces
 * it, and answers, the cross, the back key and the timer lead to finish(). That method clears the
 * pointer, emits the result, closes the layer and then runs the caller's callback if the gate was
 * passed. The pointer does not own the gate.
 */
#include "Classes/views/ParentsGate.h"

#include <algorithm>

#include "Classes/DesignSpace.h"
#include "Classes/base/GameText.h"
#include "Classes/events/GameEvents.h"
#include "Classes/views/ParentsUi.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

const char* const ParentsGate::kDoorExit = "exit";
const char* const ParentsGate::kDoorMoreGames = "more_games";
const char* const ParentsGate::kDoorParentsCorner = "parents_corner";

namespace {

ParentsGate* s_pCurrent = nullptr;
const char* const kTimeoutKey = "gateTimeout";

// Two wrong answers near the right one, so guessing by size does not work.
std::array<int, 3> answersFor(int a, int b) {
    const int right = a * b;
    // The wrong answers are neighbours in the times table. For 7 and 8 the right one is 56, and
    // this line adds 63 (7 times 9) and 48 (6 times 8); the other branch gives 64 and 49.
    std::array<int, 3> answers{right, right + a, right - b};
    if (eng::Random::randomInt(0, 1) == 1) {
        answers[1] = right + b;
        answers[2] = right - a;
    }
    if (answers[1] == answers[2] || answers[2] <= 0) {
        answers[2] = right + a + b;
    }
    std::shuffle(answers.begin(), answers.end(), eng::Random::engine());
    return answers;
}

}  // namespace

ParentsGate* ParentsGate::show(eng::Node* parent, const std::string& door,
                               std::function<void()> onPass) {
    if (parent == nullptr) {
        eng::logWarning("ParentsGate::show: no parent for the %s gate", door.c_str());
        return nullptr;
    }
    // The open gate comes back unchanged: it keeps its own door and callback, and the `onPass`
    // given now is dropped.
    if (s_pCurrent != nullptr) {
        return s_pCurrent;
    }
    ParentsGate* gate = create(door);
    if (gate == nullptr) {
        return nullptr;
    }
    gate->m_fOnPass = std::move(onPass);
    parent->addChild(gate, kZOrder);
    return gate;
}

ParentsGate* ParentsGate::current() {
    return s_pCurrent;
}

ParentsGate::~ParentsGate() {
    // Covers a gate destroyed without finish(), which would otherwise leave current() pointing at
    // freed memory. Another gate's registration is left alone.
    if (s_pCurrent == this) {
        s_pCurrent = nullptr;
    }
}

bool ParentsGate::init(const std::string& door) {
    if (!CoverLayer::init()) {
        return false;
    }
    m_door = door;
    // Factors from 3 to 9 give products from 9 to 81, and keep each wrong answer above zero.
    m_a = eng::Random::randomInt(3, 9);
    m_b = eng::Random::randomInt(3, 9);
    m_answers = answersFor(m_a, m_b);

    addChild(eng::LayerColor::create(eng::Color4B(0, 0, 0, 140), 4000, 4000));
    const eng::Size box(560, 380);
    eng::Node* panel =
        ParentsUi::makeBox(box, eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
    addChild(panel, 1);

    eng::Label* title = ParentsUi::makeLabel(tr("For grown-ups"), 30, ParentsUi::ink(), 440);
    title->setPosition(box.width / 2, box.height - 58);
    panel->addChild(title);
    // Digits and signs only: the task itself reads the same in every language.
    eng::Label* question =
        ParentsUi::makeLabel(std::to_string(m_a) + " \xC3\x97 " + std::to_string(m_b) + " = ?", 84,
                             eng::Color4B(232, 70, 75, 255));
    question->setName("gate_question");
    question->setPosition(box.width / 2, box.height - 150);
    panel->addChild(question);

    auto* menu = eng::Menu::create();
    menu->setPosition(0, 0);
    panel->addChild(menu, 2);
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] =
            ParentsUi::makeButton(std::to_string(m_answers[i]), eng::Size(140, 96), 52,
                                  "gate_answer_" + std::to_string(i), [this, i] { answer(i); });
        // The centres fall at x = 115, 280 and 445, so buttons 140 wide stand 25 apart.
        m_buttons[i]->setPosition(box.width / 2 + (i - 1) * 165.0f, 88);
        guardTap(m_buttons[i]);
        menu->addChild(m_buttons[i]);
    }
    const char* cross = ParentsUi::kClosePicture;
    auto* close =
        eng::MenuItemImage::create(cross, cross, [this](eng::Ref*) { fail("cancelled"); });
    if (close != nullptr) {
        close->setName("gate_close");
        guardTap(close);
        close->setScale(0.6f);
        close->setPosition(box.width - 24, box.height - 24);
        menu->addChild(close);
        m_pClose = close;
    }
    // The key is what finish() uses to cancel this timer once another outcome comes first.
    scheduleOnce([this](float) { fail("timeout"); }, kTimeoutSeconds, kTimeoutKey);
    return true;
}

void ParentsGate::onEnter() {
    CoverLayer::onEnter();
    if (s_pCurrent == nullptr) {
        s_pCurrent = this;
        GameEvents::emit("gate_shown", {{"door", m_door}});
    }
}

bool ParentsGate::onKeyReleased() {
    fail("cancelled");
    return true;
}

void ParentsGate::answer(int index) {
    // The index is checked here because operator[] of std::array does not check it.
    if (index < 0 || index > 2) {
        return;
    }
    if (m_answers[index] == getExpectedAnswer()) {
        finish(true, "");
    } else {
        finish(false, "wrong");
    }
}

void ParentsGate::fail(const std::string& reason) {
    finish(false, reason);
}

void ParentsGate::finish(bool passed, const std::string& reason) {
    // The first outcome wins; a later tap or key press must not report a second result.
    if (m_bDone) {
        return;
    }
    m_bDone = true;
    unschedule(kTimeoutKey);
    // Cleared before the event and the callback, so a gate opened from either is a new one and not
    // this closing one.
    if (s_pCurrent == this) {
        s_pCurrent = nullptr;
    }
    // Closing may release the last other reference; this one keeps the object alive until the
    // method returns.
    eng::RefPtr<ParentsGate> keep(this);
    if (passed) {
        GameEvents::emit("gate_passed", {{"door", m_door}});
    } else {
        GameEvents::emit("gate_failed", {{"door", m_door}, {"reason", reason}});
    }
    // Taken out before closing, so the member lets go of whatever the callback captured; after a
    // failure the local stays empty.
    std::function<void()> onPass = passed ? m_fOnPass : nullptr;
    m_fOnPass = nullptr;
    closeLayer();
    if (onPass) {
        onPass();
    }
}
