/*
 * Builds and runs a modal question box, either from a layout file or drawn from a background and a
 * button picture. show() picks the construction, puts in the translated texts and adds the box to
 * a parent; onEnter() then takes over the screen's touches and reports Shown. A button tap goes
 * through onUIButtonClicked() to close(), which scales the box away, then tells the observers,
 * then the delegate, and removes the dialog. A dialog that was shown but goes without an answer is
 * reported by the destructor instead. Construction defaults, observers and translator are static,
 * shared by all dialogs.
 */
#include "Classes/Depends/extend/KDDialog.h"

#include <algorithm>
#include <cmath>

#include "Classes/DesignSpace.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"

namespace kids {

int KDDialog::DefaultInitType = KDDialog::kInitTypeSprite;
std::string KDDialog::m_strStudioJsonPath = "config/popup.json";
std::string KDDialog::m_strResBg = "dialog_bg.png";
std::string KDDialog::m_strResBtn = "dialog_btn.png";

namespace {

// Built on first use, so a static object elsewhere can register an observer before this file's own
// statics are set up.
std::vector<std::pair<int, KDDialog::Observer>>& observers() {
    static std::vector<std::pair<int, KDDialog::Observer>> list;
    return list;
}
// Counts up and is not wound back on removal, so a handle kept too long does not match a later
// observer.
int g_nextObserverId = 1;

}  // namespace

int KDDialog::addObserver(Observer observer) {
    int id = g_nextObserverId++;
    observers().emplace_back(id, std::move(observer));
    return id;
}

void KDDialog::removeObserver(int handle) {
    auto& list = observers();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [handle](const auto& p) { return p.first == handle; }),
               list.end());
}

void KDDialog::notify(KDDialog* dialog, Event event) {
    // Only observers still registered are told, each from its own copy.
    std::vector<int> ids;
    // The ids are collected first because an observer may add or remove observers while it is
    // called, which would upset a walk over the list itself. One added during the call does not
    // hear this event; one removed before its turn is skipped.
    for (const auto& p : observers()) {
        ids.push_back(p.first);
    }
    for (int id : ids) {
        auto& list = observers();
        auto it =
            std::find_if(list.begin(), list.end(), [id](const auto& p) { return p.first == id; });
        if (it != list.end() && it->second) {
            // The copy keeps the function alive while it runs, even if it removes its own entry
            // from the list.
            Observer observer = it->second;
            observer(dialog, event);
        }
    }
}

// Covers the ways out that bypass close(), and a pop-out cut short before its last step. Observers
// receive a dialog that is already being destroyed, so they may use the pointer to recognise it
// but must not keep it.
KDDialog::~KDDialog() {
    if (m_bShownTold && !m_bAnswerTold) {
        notify(this, Event::Closed);
    }
}

void KDDialog::onExit() {
    m_tapGuard.disarm(this);
    eng::Layer::onExit();
}

void KDDialog::onEnter() {
    eng::Layer::onEnter();
    // Modal from the frame it is shown, whatever its box's scale during the pop-in: the
    // dialog itself claims every touch on the screen, and a finger already down (on a button
    // beneath) is cancelled, so lifting it clicks nothing.
    setTouchEnabled(true);
    eng::Director::getInstance()->getEventDispatcher()->cancelAllTouches();
    m_tapGuard.arm(this);
    // Back from beneath another scene, the screen may have changed size meanwhile.
    relayout();
    // Entering again (its screen came back from under another) is no new dialog.
    if (!m_bShownTold) {
        // Set before the observers are called, and read again by close() and the destructor: a
        // dialog that never entered a scene reports neither an answer nor Closed.
        m_bShownTold = true;
        notify(this, Event::Shown);
    }
}

namespace {

// A function's own static: the game's texts set it while static objects are still being made.
KDDialog::Translator& translator() {
    static KDDialog::Translator t;
    return t;
}

std::string shown(const std::string& english) {
    return translator() ? translator()(english) : english;
}

}  // namespace

void KDDialog::setTranslator(Translator t) {
    translator() = std::move(t);
}

KDDialog* KDDialog::show(eng::Node* parent, const std::string& message,
                         const std::string& positiveText, const std::string& negativeText,
                         int zOrder) {
    if (parent == nullptr) {
        eng::logWarning("KDDialog::show: no parent for \"%s\"; nothing shown", message.c_str());
        return nullptr;
    }
    // Decided on the English text, before translation, so the translator has no say in the number
    // of buttons.
    KDDialogType type = negativeText.empty() ? KDDialogTypeOneButton : KDDialogTypeTwoButtons;
    KDDialog* dialog = nullptr;
    if (DefaultInitType == kInitTypeStudio) {
        dialog = createWithStudio(m_strStudioJsonPath, type);
    } else if (DefaultInitType == kInitTypeScale9) {
        dialog = createWithBackground(CFSize(600, 330), type);
    } else {
        dialog = createWithBackground(eng::Size::ZERO, type);
    }
    if (dialog == nullptr) {
        eng::logWarning("KDDialog::show: the dialog could not be built; \"%s\" is not shown",
                        message.c_str());
        return nullptr;
    }
    // Written in English by the screens; shown in the game's language.
    dialog->setMessage(shown(message), shown(positiveText), shown(negativeText));
    // The texts go in before the dialog joins its parent, so an observer told of Shown from
    // onEnter() can already read getMessage(). What it reads there is the translated message.
    parent->addChild(dialog, zOrder);
    dialog->setPosition(0.0f, 0.0f);
    return dialog;
}

KDDialog* KDDialog::createWithStudio(const std::string& layoutFile, KDDialogType type) {
    return eng::createWith(new KDDialog(), &KDDialog::initWithStudio, layoutFile, type);
}

KDDialog* KDDialog::createWithBackground(const eng::Size& size, KDDialogType type) {
    return eng::createWith(new KDDialog(), &KDDialog::initWithBackground, size, type);
}

bool KDDialog::initWithStudio(const std::string& layoutFile, KDDialogType type) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_eType = type;
    eng::ui::Widget* root = eng::GUIReader::getInstance()->widgetFromJsonFile(layoutFile);
    if (root == nullptr) {
        eng::logWarning("KDDialog::initWithStudio failed by file: %s", layoutFile.c_str());
        return false;
    }
    m_pStudioRoot = root;
    // Anchored in its middle, the box sits on the screen's centre and both the pop-in and the
    // pop-out scale about that point.
    root->ignoreAnchorPointForPosition(false);
    root->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    root->setPosition(CFVec2FromBottomLeft(SCREEN_SIZE.width * 0.5f, SCREEN_SIZE.height * 0.5f));
    addChild(root);

    auto listener = [this](eng::Ref* sender, eng::ui::Widget::TouchEventType kind) {
        onUIButtonClicked(sender, kind);
    };
    // A layout that lacks one of the named widgets still gives a dialog; the missing button or
    // text is skipped in the steps below.
    auto* yes = eng::ui::Helper::seekWidgetByName<eng::ui::Button>(root, "popup_btn_yes");
    if (yes != nullptr) {
        // The tag, not the widget's name, tells the answers apart in onUIButtonClicked() and
        // close(), so it replaces the one from the layout.
        yes->setTag(kTagPositive);
        m_tapGuard.bind(yes, listener);
    }
    auto* no = eng::ui::Helper::seekWidgetByName<eng::ui::Button>(root, "popup_btn_no");
    if (no != nullptr) {
        no->setTag(kTagNegative);
        m_tapGuard.bind(no, listener);
    }
    m_pText = eng::ui::Helper::seekWidgetByName<eng::ui::Text>(root, "text");

    // With one button, the negative one is hidden and disabled, and the positive one moves to the
    // text's x while keeping its own y. The x is taken over unconverted, so the layout must place
    // both widgets in the same coordinates.
    if (type == KDDialogTypeOneButton) {
        if (no != nullptr) {
            no->setVisible(false);
            no->setEnabled(false);
        }
        if (yes != nullptr && m_pText != nullptr) {
            yes->runAction(eng::MoveTo::create(
                0.01f, eng::Vec2(m_pText->getPositionX(), yes->getPositionY())));
        }
    }

    root->setScale(0.0f);
    root->runAction(eng::ScaleTo::create(kPopDuration, 1.0f));
    return true;
}

bool KDDialog::initWithBackground(const eng::Size& size, KDDialogType type) {
    if (!eng::Layer::init()) {
        return false;
    }
    m_eType = type;
    m_size = size;
    eng::Node* box = nullptr;
    // Both sides must be positive for the stretched box: a size such as 600 x 0 falls back to the
    // plain picture.
    if (size.width > 0.0f && size.height > 0.0f) {
        m_pBgScale9 = eng::extension::Scale9Sprite::create(m_strResBg);
        if (m_pBgScale9 != nullptr) {
            m_pBgScale9->setPreferredSize(size);
        }
        box = m_pBgScale9;
    } else {
        m_pBgSprite = eng::Sprite::create(m_strResBg);
        box = m_pBgSprite;
    }
    if (box == nullptr) {
        eng::logWarning("KDDialog::initWithBackground failed by file: %s", m_strResBg.c_str());
        return false;
    }
    box->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    box->setPosition(CFVec2FromBottomLeft(SCREEN_SIZE.width * 0.5f, SCREEN_SIZE.height * 0.5f));
    addChild(box);
    // Everything inside is placed in the box's own coordinates as fractions of this size. For a
    // 600 x 330 box the message area is 510 x 181.5 around (300, 204.6), and the buttons sit at y
    // 66, with x 180 and 420 for two or 300 for one.
    const eng::Size boxSize = box->getContentSize();

    m_pMessageLabel = eng::Label::createWithTTF(
        "", "", CFValue(28), eng::Size(boxSize.width * 0.85f, boxSize.height * 0.55f),
        eng::TextHAlignment::CENTER, eng::TextVAlignment::CENTER);
    if (m_pMessageLabel != nullptr) {
        m_pMessageLabel->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        m_pMessageLabel->setPosition(boxSize.width * 0.5f, boxSize.height * 0.62f);
        box->addChild(m_pMessageLabel);
    }

    // Makes one button with an empty caption, which setMessage() fills in later through the member
    // that `caption` points to. A menu item reports just the finished click, so it is passed on as
    // ENDED and both constructions share onUIButtonClicked(). Without the picture the result is
    // null and the dialog goes on without that button.
    auto makeButton = [this](int tag, eng::Label** caption) -> eng::MenuItem* {
        eng::MenuItem* item =
            eng::MenuItemImage::create(m_strResBtn, m_strResBtn, [this](eng::Ref* sender) {
                onUIButtonClicked(sender, eng::ui::Widget::TouchEventType::ENDED);
            });
        if (item == nullptr) {
            return nullptr;
        }
        item->setTag(tag);
        m_tapGuard.guard(item);
        item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        *caption = eng::Label::createWithTTF("", "", CFValue(24));
        if (*caption != nullptr) {
            (*caption)->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            (*caption)->setPosition(item->getContentSize().width * 0.5f,
                                    item->getContentSize().height * 0.5f);
            item->addChild(*caption);
        }
        return item;
    };
    eng::MenuItem* yes = makeButton(kTagPositive, &m_pPositiveLabel);
    eng::MenuItem* no =
        type == KDDialogTypeTwoButtons ? makeButton(kTagNegative, &m_pNegativeLabel) : nullptr;
    m_pMenu = eng::Menu::create();
    m_pMenu->setPosition(0.0f, 0.0f);
    box->addChild(m_pMenu);
    float y = boxSize.height * 0.2f;
    if (yes != nullptr) {
        yes->setPosition(no != nullptr ? boxSize.width * 0.3f : boxSize.width * 0.5f, y);
        m_pMenu->addChild(yes);
    }
    if (no != nullptr) {
        no->setPosition(boxSize.width * 0.7f, y);
        m_pMenu->addChild(no);
    }

    box->setScale(0.0f);
    box->runAction(eng::ScaleTo::create(kPopDuration, 1.0f));
    return true;
}

// The caption labels exist in the self-drawn dialog and m_pText in the layout one, so each
// construction takes the parts it has. The layout's text is set here and not in the two-argument
// form, so a layout dialog needs this one to change what it shows.
void KDDialog::setMessage(const std::string& message, const std::string& positiveText,
                          const std::string& negativeText) {
    if (m_pNegativeLabel != nullptr) {
        m_pNegativeLabel->setString(negativeText);
    }
    if (m_pText != nullptr) {
        m_pText->setString(message);
        balanceLines(m_pText);
    }
    setMessage(message, positiveText);
}

// Fits the message in three steps: restore the layout's own area and font size, shrink the font
// while the text is too tall, then search for the narrowest width that needs no further line.
// Restoring first lets setMessage() be called again without the earlier shrinking and narrowing
// adding up.
void KDDialog::balanceLines(eng::ui::Text* text) {
    // The text makes a new label for every area: ask it each time.
    auto lineCount = [text] {
        eng::Label* label = text->getVirtualRenderer();
        return label != nullptr ? label->getLineCount() : 0;
    };
    // The layout's area is the widest the text may be; narrower, with as many lines, the
    // lines come out even and no word is left alone on the last one.
    if (m_textArea.width <= 0.0f) {
        m_textArea = text->getTextAreaSize();
    }
    const eng::Size area = m_textArea;
    // Without a fixed width there is nothing to wrap against, so neither the font nor the width is
    // touched.
    if (area.width <= 0.0f) {
        return;
    }
    text->setTextAreaSize(area);
    // A long message (a folder's path) gets a smaller font rather than running out of the box.
    if (m_fFontSize <= 0.0f) {
        m_fFontSize = text->getFontSize();
    }
    text->setFontSize(m_fFontSize);
    // Measured unbounded: the text's own label is as tall as its area whatever it holds.
    auto height = [text, &area](float size) {
        eng::Label* probe = eng::Label::createWithTTF(text->getString(), text->getFontName(), size,
                                                      eng::Size(area.width, 0.0f));
        return probe != nullptr ? probe->getContentSize().height : 0.0f;
    };
    // The size is checked against 60% of the layout's before each step of 2, so the last step may
    // end slightly below that. From 28 the limit is 16.8: the sizes run 26, 24, 22, 20, 18, 16 and
    // stop there, even if the text is still too tall.
    for (float size = m_fFontSize; height(size) > area.height && size > m_fFontSize * 0.6f;) {
        size -= 2.0f;
        text->setFontSize(size);
    }
    const int lines = lineCount();
    // Lines the writer placed (a path broken after its slashes) stay as they are.
    if (lines < 2 || text->getString().find('\n') != std::string::npos) {
        return;
    }
    // Halves the gap between a width known to keep the line count and one taken as too narrow
    // without being measured. With a width of 400 it starts at 400 and 160 and tries 280; if that
    // fits, 220 is next. Seven trials bring the gap of 240 below 2.
    float fits = area.width;
    float tooNarrow = area.width * 0.4f;
    while (fits - tooNarrow > 2.0f) {
        const float middle = (fits + tooNarrow) * 0.5f;
        text->setTextAreaSize(eng::Size(middle, area.height));
        if (lineCount() <= lines) {
            fits = middle;
        } else {
            tooNarrow = middle;
        }
    }
    // The last trial may have been a width that was too narrow, so the one that fits is set again.
    // It is rounded up because rounding down could cost another line.
    text->setTextAreaSize(eng::Size(std::ceil(fits), area.height));
}

void KDDialog::setMessage(const std::string& message, const std::string& positiveText) {
    // Both forms of setMessage() end here, so the stored message is current for either
    // construction.
    m_strMessage = message;
    if (m_pMessageLabel != nullptr) {
        m_pMessageLabel->setString(message);
    }
    if (m_pPositiveLabel != nullptr) {
        m_pPositiveLabel->setString(positiveText);
    }
}

eng::Node* KDDialog::popNode() const {
    if (m_pBgScale9 != nullptr) {
        return m_pBgScale9;
    }
    if (m_pBgSprite != nullptr) {
        return m_pBgSprite;
    }
    return m_pStudioRoot;
}

// The single way out for answers and dismissals. The tag travels into the final callback, where 11
// and 12 name the buttons and any other value means no answer.
void KDDialog::close(float extraDelay, int answerTag) {
    eng::Node* node = popNode();
    if (node == nullptr || m_bClosing) {
        return;  // a second tap during the pop-out must not answer twice
    }
    m_bClosing = true;
    auto finish = eng::CallFunc::create([this, answerTag] {
        // Without this reference the object could be destroyed inside a delegate call, with
        // onDialogDismiss() and the removal still to come.
        eng::RefPtr<KDDialog> keep(this);  // the delegate may drop its last reference
        if (m_bShownTold) {
            // Set before the observers hear the answer, so the destructor does not report Closed
            // on top of it.
            m_bAnswerTold = true;
            notify(this, answerTag == kTagPositive   ? Event::Yes
                         : answerTag == kTagNegative ? Event::No
                                                     : Event::Dismissed);
        }
        // The delegate is looked up when the pop-out ends, not when the button is tapped. It is
        // not owned, so one that goes away earlier must be cleared with setDelegate(nullptr).
        if (m_pDelegate != nullptr) {
            if (answerTag == kTagPositive) {
                m_pDelegate->onPositiveClicked(this);
            } else if (answerTag == kTagNegative) {
                m_pDelegate->onNegativeClicked(this);
            }
            m_pDelegate->onDialogDismiss();
        }
        removeFromParentAndCleanup(true);
    });
    // A button answer is delivered after the 0.3 s pop-out, a dismiss() after 0.3 + 0.1 = 0.4 s.
    if (extraDelay > 0.0f) {
        node->runAction(eng::Sequence::create(eng::ScaleTo::create(kPopDuration, 0.0f),
                                              eng::DelayTime::create(extraDelay), finish, nullptr));
    } else {
        node->runAction(
            eng::Sequence::create(eng::ScaleTo::create(kPopDuration, 0.0f), finish, nullptr));
    }
}

// Only the node made by the chosen construction is set, so the other branches fall through. The
// message keeps the wrapping worked out by the last setMessage().
void KDDialog::relayout() {
    setContentSize(SCREEN_SIZE);
    const eng::Vec2 middle =
        CFVec2FromBottomLeft(SCREEN_SIZE.width * 0.5f, SCREEN_SIZE.height * 0.5f);
    if (m_pStudioRoot != nullptr) {
        eng::GUIReader::refitToScreen(m_pStudioRoot);
        m_pStudioRoot->setPosition(middle);
    }
    if (m_pBgScale9 != nullptr) {
        m_pBgScale9->setPosition(middle);
    }
    if (m_pBgSprite != nullptr) {
        m_pBgSprite->setPosition(middle);
    }
}

void KDDialog::dismiss() {
    // Tag 0 matches neither button: observers hear Dismissed and the delegate gets
    // onDialogDismiss() alone.
    close(0.1f, 0);
}

void KDDialog::onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
    if (type != eng::ui::Widget::TouchEventType::ENDED) {
        return;
    }
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node == nullptr) {
        return;
    }
    int tag = node->getTag();
    if (tag == kTagPositive || tag == kTagNegative) {
        close(0.0f, tag);
    }
}

bool KDDialog::onTouchBegan(eng::Touch*, eng::Event*) {
    // Claiming the touch is what keeps it from the screen beneath. The handlers below do nothing
    // with it, so a tap beside the box does not close the dialog.
    return true;
}

void KDDialog::onTouchMoved(eng::Touch*, eng::Event*) {}

void KDDialog::onTouchEnded(eng::Touch*, eng::Event*) {}

void KDDialog::onTouchCancelled(eng::Touch*, eng::Event*) {}

}  // namespace kids
