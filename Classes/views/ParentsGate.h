// The parents' gate: before anything that leaves the child's play (ending the game, the
// more-games page, the parents' corner) a grown-up multiplies two numbers and taps the right
// one of three answers. It needs no reading in any language, takes an adult a few seconds, and
// is beyond a small child. A wrong answer, the cross or a timeout closes it quietly and the
// child stays where they were. The numbers come from the engine's random source, so each
// opening asks something new and a seeded run asks the same.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "Classes/ZOrder.h"
#include "Classes/base/CoverLayer.h"

namespace eng {
class Label;
class MenuItemSprite;
}  // namespace eng

class ParentsGate : public CoverLayer {
public:
    // The doors, as the trace names them.
    static const char* const kDoorExit;
    static const char* const kDoorMoreGames;
    static const char* const kDoorParentsCorner;
    // Seconds a grown-up has before the gate gives up.
    static constexpr float kTimeoutSeconds = 12.0f;
    // Above everything a screen shows, dialogs included.
    static constexpr int kZOrder = zorder::kParentsGate;

    // Opens a gate on `parent` for `door`; `onPass` runs once the right answer is tapped,
    // after the gate has gone. Null (nothing shown, one log line) without a parent.
    static ParentsGate* show(eng::Node* parent, const std::string& door,
                             std::function<void()> onPass);
    // The gate open now, null when none (so a second tap does not stack a second gate).
    static ParentsGate* current();

    static ParentsGate* create(const std::string& door) {
        return eng::createWith<ParentsGate>(&ParentsGate::init, door);
    }
    ParentsGate() = default;
    ~ParentsGate() override;

    // Draws the question and its answers.
    virtual bool init(const std::string& door);
    void onEnter() override;
    // The back key closes the gate like its cross, and goes no further.
    bool onKeyReleased() override;
    using CoverLayer::onKeyReleased;

    // What tapping answer `index` (0-2) does.
    void answer(int index);
    // Closes without letting through ("cancelled" or "timeout" in the trace).
    void fail(const std::string& reason);

    const std::string& getDoor() const { return m_door; }
    int getFactorA() const { return m_a; }
    int getFactorB() const { return m_b; }
    // For tests: the product the gate waits for and the answers in the order shown.
    int getExpectedAnswer() const { return m_a * m_b; }
    const std::array<int, 3>& getAnswers() const { return m_answers; }
    eng::MenuItemSprite* getAnswerButton(int index) const { return m_buttons.at(index); }
    eng::Node* getCloseButton() const { return m_pClose; }

    std::function<void()> m_fOnPass;

private:
    void finish(bool passed, const std::string& reason);

    std::string m_door;
    int m_a = 0;
    int m_b = 0;
    std::array<int, 3> m_answers{};
    std::array<eng::MenuItemSprite*, 3> m_buttons{};
    eng::Node* m_pClose = nullptr;
    bool m_bDone = false;
};
