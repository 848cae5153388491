#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Depends/extend/KDDialogDelegate.h"
#include "Classes/Depends/extend/TapGuard.h"
#include "engine/core/Core.h"
#include "engine/ui/UI.h"

namespace eng {
class Label;
class Menu;
class Sprite;
namespace extension {
class Scale9Sprite;
}
namespace ui {
class Text;
}
}  // namespace eng

namespace kids {

enum KDDialogType {
    KDDialogTypeOneButton = 1,   // positive button only
    KDDialogTypeTwoButtons = 2,  // positive and negative buttons
};

// The game's modal question box. It pops in by scaling up, and on an answer pops out by
// scaling down before it tells its delegate and removes itself.
class KDDialog : public eng::Layer {
public:
    // Construction kinds for show(): a self-drawn box without or with a box size, or the
    // layout file named by m_strStudioJsonPath.
    static constexpr int kInitTypeSprite = 0xaa0;
    static constexpr int kInitTypeScale9 = 0xab0;
    static constexpr int kInitTypeStudio = 0xac0;
    // Tags of the two buttons.
    static constexpr int kTagPositive = 11;
    static constexpr int kTagNegative = 12;
    // Seconds of the pop-in and of the pop-out.
    static constexpr float kPopDuration = 0.3f;

    // What observers hear about every dialog: it appeared on screen, it was answered (told
    // before its delegate is), or it went away without any answer (destroyed unanswered).
    enum class Event { Shown, Yes, No, Dismissed, Closed };
    using Observer = std::function<void(KDDialog* dialog, Event event)>;
    // Returns a handle for removal (safe from inside a call).
    static int addObserver(Observer observer);
    static void removeObserver(int handle);

    static int DefaultInitType;
    // Turns the English words the screens write into the shown language; the game's texts set
    // it (this folder stays below them). Unset, the words are shown as written.
    using Translator = std::function<std::string(const std::string& english)>;
    static void setTranslator(Translator translator);
    static std::string m_strStudioJsonPath;
    static std::string m_strResBg;
    static std::string m_strResBtn;

    // Builds a dialog of the DefaultInitType kind, one button when negativeText is empty, and
    // adds it to `parent` at zOrder at (0, 0). Null (and one log line) when it cannot be built.
    static KDDialog* show(eng::Node* parent, const std::string& message,
                          const std::string& positiveText, const std::string& negativeText,
                          int zOrder);
    // A dialog from a layout file; null if the file cannot be read.
    static KDDialog* createWithStudio(const std::string& layoutFile, KDDialogType type);
    // A self-drawn dialog from m_strResBg and m_strResBtn; a zero size uses the picture as is.
    static KDDialog* createWithBackground(const eng::Size& size, KDDialogType type);

    // Layout-file construction: finds "popup_btn_yes", "popup_btn_no" and "text".
    virtual bool initWithStudio(const std::string& layoutFile, KDDialogType type);
    // Self-drawn construction.
    virtual bool initWithBackground(const eng::Size& size, KDDialogType type);

    // Sets the negative caption, the layout's text, then the message and positive caption.
    void setMessage(const std::string& message, const std::string& positiveText,
                    const std::string& negativeText);
    // Sets the message label and the positive caption where those labels exist.
    void setMessage(const std::string& message, const std::string& positiveText);
    // Who hears the answer (not owned).
    void setDelegate(KDDialogDelegate* delegate) { m_pDelegate = delegate; }
    KDDialogDelegate* getDelegate() const { return m_pDelegate; }
    // Closes without an answer: pop-out, 0.1 s, then onDialogDismiss and removal.
    void dismiss();
    // Fits the dialog to the visible screen of now (after a resize): the cover over all of
    // it, the box in its middle.
    void relayout();

    // Button handler: touch ended on tag 11 or 12 answers.
    virtual void onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type);

    // Every kind swallows every touch on the screen while it is open (its buttons are asked
    // first, being drawn above it).
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onTouchCancelled(eng::Touch* touch, eng::Event* event) override;

    KDDialogType getType() const { return m_eType; }
    // The message last given to setMessage.
    const std::string& getMessage() const { return m_strMessage; }
    eng::ui::Widget* getStudioRoot() const { return m_pStudioRoot; }
    eng::ui::Text* getTextWidget() const { return m_pText; }
    // True once an answer or a dismiss has started closing the dialog.
    bool isClosing() const { return m_bClosing; }

    // Tells observers it is shown (the first time), claims the screen's touches and cancels
    // any touch already down.
    // Its buttons take no tap until the finger is lifted and the guard's time has passed.
    void onEnter() override;
    void onExit() override;
    // True while its buttons take no tap.
    bool isTapGuarded() const { return m_tapGuard.isGuarded(); }

protected:
    KDDialog() = default;
    ~KDDialog() override;
    static void notify(KDDialog* dialog, Event event);

    // Narrows the message's area as far as it goes without another line, so its lines come
    // out even (never one word alone on the last).
    void balanceLines(eng::ui::Text* text);

    // The node that pops out: the stretched box, else the background, else the layout root.
    eng::Node* popNode() const;
    // Pops out, then runs `then` and removes the dialog; ignored once closing.
    void close(float extraDelay, int answerTag);

    eng::Size m_size;
    eng::Sprite* m_pBgSprite = nullptr;
    eng::extension::Scale9Sprite* m_pBgScale9 = nullptr;
    eng::ui::Widget* m_pStudioRoot = nullptr;
    KDDialogType m_eType = KDDialogTypeTwoButtons;
    KDDialogDelegate* m_pDelegate = nullptr;
    eng::Menu* m_pMenu = nullptr;
    eng::Label* m_pMessageLabel = nullptr;
    eng::Label* m_pPositiveLabel = nullptr;
    eng::Label* m_pNegativeLabel = nullptr;
    eng::ui::Text* m_pText = nullptr;
    bool m_bClosing = false;
    std::string m_strMessage;
    bool m_bShownTold = false;
    TapGuard m_tapGuard;
    float m_fFontSize = 0.0f;  // the layout's size for the message, before any shrinking
    bool m_bAnswerTold = false;
    eng::Size m_textArea;  // the layout's text area: the widest the message may be
};

}  // namespace kids
