/*
 * Keeps a screen fitted to the visible area and handles its back key and sound switch. Each layer
 * remembers the screen size it was laid out for; relayoutIfNeeded() compares that with
 * SCREEN_SIZE, on entering and when relayoutRunningScene() walks the tree, and hands the
 * difference to relayout(). Pictures registered through coverScreen(), hangAcrossTop() or
 * hangFromTop() are then placed again by their own rule, while ordinary children shift with the
 * centred design frame. The back dialog sits in one static slot shared by all layers.
 */
#include "Classes/base/LayerBase.h"

#include <algorithm>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/KDDialog.h"
#include "Classes/Depends/sprites/KDSprite.h"
#include "Classes/ZOrder.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/base/KDGameControllerBase.h"
#include "engine/ui/UI.h"

kids::KDDialog* LayerBase::s_pBackDialog = nullptr;

bool LayerBase::init() {
    if (!eng::Layer::init()) {
        return false;
    }
    m_layoutScreen = SCREEN_SIZE;
    return true;
}

bool LayerBase::relayoutIfNeeded() {
    if (m_layoutScreen.width == SCREEN_SIZE.width && m_layoutScreen.height == SCREEN_SIZE.height) {
        return false;
    }
    if (m_layoutScreen.width <= 0.0f || m_layoutScreen.height <= 0.0f) {
        // Never laid out for any screen (built before the design space was set): nothing to
        // move from; from now on it is laid out for this one.
        m_layoutScreen = SCREEN_SIZE;
        return false;
    }
    ScreenChange change;
    change.oldScreen = m_layoutScreen;
    change.newScreen = SCREEN_SIZE;
    // The frame stays centred, so it moves by half of what the screen gained: from 960 x 640 to
    // 1136 x 640 that is (88, 0).
    change.frameMove = eng::Vec2((SCREEN_SIZE.width - m_layoutScreen.width) * 0.5f,
                                 (SCREEN_SIZE.height - m_layoutScreen.height) * 0.5f);
    // Recorded before relayout() runs, so a nested call during it finds the sizes equal and
    // returns.
    m_layoutScreen = SCREEN_SIZE;
    relayout(change);
    return true;
}

namespace {

// A node is handled by the first type it matches, before its children. The walk then goes down in
// every case, so a layer inside another one is reached too.
void relayoutTree(eng::Node* node) {
    if (auto* screen = dynamic_cast<LayerBase*>(node)) {
        screen->relayoutIfNeeded();
    } else if (auto* dialog = dynamic_cast<kids::KDDialog*>(node)) {
        dialog->relayout();
    } else if (auto* view = dynamic_cast<ScreenFitting*>(node)) {
        view->fitScreen();
    }
    // A copy: a relayout may add or remove children.
    const std::vector<eng::Node*> children(node->getChildren().begin(), node->getChildren().end());
    eng::RefPtr<eng::Node> keep(node);
    for (eng::Node* child : children) {
        relayoutTree(child);
    }
}

}  // namespace

void LayerBase::relayoutRunningScene() {
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) {
        relayoutTree(scene);
    }
}

void LayerBase::scaleToCover(eng::Node* picture) {
    if (picture == nullptr) {
        return;
    }
    const eng::Size& size = picture->getContentSize();
    float scale = 1.0f;
    if (size.width > 0.0f && size.height > 0.0f) {
        // The larger ratio wins so that both sides are covered, and 1 is the floor so that a
        // bigger picture keeps its size: 1000 x 700 on a 1200 x 700 screen gives 1.2.
        scale = std::max({1.0f, SCREEN_SIZE.width / size.width, SCREEN_SIZE.height / size.height});
    }
    picture->setScale(scale);
    picture->setPosition(CFVec2FromBottomLeft(SCREEN_SIZE.width * 0.5f, SCREEN_SIZE.height * 0.5f));
}

void LayerBase::coverScreen(eng::Node* picture) {
    if (picture == nullptr) {
        return;
    }
    scaleToCover(picture);
    if (std::find(m_coverPictures.begin(), m_coverPictures.end(), picture) ==
        m_coverPictures.end()) {
        m_coverPictures.push_back(picture);
    }
}

void LayerBase::hangAcrossTop(eng::Node* picture, float drop) {
    if (picture != nullptr) {
        hang({picture, drop, 0.0f, true});
    }
}

void LayerBase::hangFromTop(eng::Node* picture, float designX, float drop) {
    if (picture != nullptr) {
        hang({picture, drop, designX, false});
    }
}

void LayerBase::hang(const TopPicture& top) {
    // One entry for each picture: hanging it again replaces its drop and x. When relayout() passes
    // in an entry of this same list, it is found and assigned to itself, so nothing is appended
    // that could move the vector under the reference.
    auto known = std::find_if(m_topPictures.begin(), m_topPictures.end(),
                              [&](const TopPicture& t) { return t.picture == top.picture; });
    if (known == m_topPictures.end()) {
        m_topPictures.push_back(top);
    } else {
        *known = top;
    }
    float scale = 1.0f;
    float x = CFVec2InDesignFrame(top.designX, 0.0f).x;
    if (top.span) {
        const float width = top.picture->getContentSize().width;
        // A picture 1000 wide on a screen 1200 wide gets scale 1.2, and a drop of 10 then becomes
        // 12. A picture of zero width stays at 1.
        scale = width > 0.0f ? std::max(1.0f, SCREEN_SIZE.width / width) : 1.0f;
        x = SCREEN_SIZE.width * 0.5f;
    }
    top.picture->setScale(scale);
    // Anchored at the middle of its top edge, so scaling grows the picture sideways and downwards
    // and does not shift that edge.
    top.picture->setAnchorPoint(eng::Vec2(0.5f, 1.0f));
    top.picture->setPosition(eng::Vec2(x, SCREEN_SIZE.height - top.drop * scale));
}

void LayerBase::followFrame(eng::Node* node, const eng::Vec2& move) {
    if (auto* sprite = dynamic_cast<kids::KDSprite*>(node)) {
        sprite->moveStartLocation(sprite->getStartLocation() + move);
    } else {
        node->setPosition(node->getPosition() + move);
    }
}

void LayerBase::relayout(const ScreenChange& change) {
    setContentSize(change.newScreen);
    const std::vector<eng::Node*> children(getChildren().begin(), getChildren().end());
    for (eng::Node* child : children) {
        // The order of the tests matters: a registered picture keeps its own rule even if it is
        // also a widget or a layer, and only what matches nothing else follows the frame. The
        // lists are searched for the child, not walked themselves, so a registered picture that is
        // no longer a child is left alone.
        if (std::find(m_coverPictures.begin(), m_coverPictures.end(), child) !=
            m_coverPictures.end()) {
            scaleToCover(child);
        } else if (auto top =
                       std::find_if(m_topPictures.begin(), m_topPictures.end(),
                                    [child](const TopPicture& t) { return t.picture == child; });
                   top != m_topPictures.end()) {
            hang(*top);
        } else if (auto* widget = dynamic_cast<eng::ui::Widget*>(child);
                   widget != nullptr && eng::GUIReader::refitToScreen(widget)) {
            // a layout file that fits the screen: as loaded now
        } else if (dynamic_cast<LayerBase*>(child) != nullptr ||
                   dynamic_cast<kids::KDDialog*>(child) != nullptr ||
                   dynamic_cast<ScreenFitting*>(child) != nullptr) {
            // lays itself out
        } else if (auto* layer = dynamic_cast<eng::Layer*>(child)) {
            // a full-screen container stays at the corner; what is in it moves
            layer->setContentSize(change.newScreen);
            for (eng::Node* inner : layer->getChildren()) {
                // These two kinds keep their position here; relayoutTree() calls them in their own
                // right on its way down.
                if (dynamic_cast<LayerBase*>(inner) == nullptr &&
                    dynamic_cast<ScreenFitting*>(inner) == nullptr) {
                    followFrame(inner, change.frameMove);
                }
            }
        } else {
            followFrame(child, change.frameMove);
        }
    }
}

void LayerBase::onNegativeClicked(eng::Node* /*dialog*/) {}

void LayerBase::onPositiveClicked(eng::Node* dialog) {
    int tag = dialog != nullptr ? dialog->getTag() : 0;
    eng::log("___________LayerBase::onPositiveClicked %d", tag);
    // Leaving is up to the hook: while m_fEnterHomeScene is empty, a YES is only logged.
    if (tag == kTagBackDialog && KDGameControllerBase::m_fEnterHomeScene) {
        KDGameControllerBase::m_fEnterHomeScene();
    }
}

void LayerBase::onDialogDismiss() {
    // With the slot empty, the next back key builds a new dialog instead of dismissing the old
    // one.
    s_pBackDialog = nullptr;
}

bool LayerBase::onKeyReleased() {
    eng::log("********* LayerBase::onKeyReleased() *********");
    // The key works as a toggle: one press shows the question, the next dismisses it, and presses
    // while the tag says it is closing do nothing.
    if (s_pBackDialog == nullptr) {
        eng::log("********* LayerBase::onKeyReleased()::create *********");
        s_pBackDialog = kids::KDDialog::show(this,
                                             " Are you sure you want to return to the main menu? "
                                             "Your current progress will be lost. ",
                                             "YES", "NO", zorder::kDialog);
        if (s_pBackDialog != nullptr) {
            s_pBackDialog->setTag(kTagBackDialog);
            s_pBackDialog->setDelegate(this);
        }
    } else if (s_pBackDialog->getTag() != kTagDialogClosing) {
        eng::log("********* LayerBase::onKeyReleased()->dismiss *********");
        s_pBackDialog->dismiss();
        s_pBackDialog->setTag(kTagDialogClosing);
    }
    return false;
}

void LayerBase::onEnter() {
    // Paired with removeDelegate() in onExit(). The dispatcher accepts duplicates, so a second
    // entry without an exit between would have this layer asked twice for one key.
    KDKeyboardDispatcher::getInstance()->addDelegate(this);
    // A layer outside the running scene is not reached by relayoutRunningScene(), so it catches up
    // with a changed screen here.
    relayoutIfNeeded();
    eng::Layer::onEnter();
    m_tapGuard.arm(this);
}

void LayerBase::onExit() {
    KDKeyboardDispatcher::getInstance()->removeDelegate(this);
    m_tapGuard.disarm(this);
    eng::Layer::onExit();
}

void LayerBase::bindMusicSwitch(eng::ui::CheckBox* box, std::function<void(eng::Ref*)> after) {
    if (box == nullptr) {
        return;
    }
    guardTap(box);
    box->addEventListener(
        [after = std::move(after)](eng::Ref* sender, eng::ui::CheckBox::EventType) {
            KDGameControllerBase::setSoundState(!KDGameControllerBase::getSoundState());
            // Played after the switch, so the click already follows the new effects volume: 1 when
            // sound was turned on, 0 when it was turned off.
            KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
            if (after) {
                after(sender);
            }
        });
    // A selected box means sound off, the reverse of the stored state.
    box->setSelected(!KDGameControllerBase::getSoundState());
}

LayerBase::~LayerBase() {
    // The back dialog dies with the screen it sits on; do not keep pointing at it. The slot
    // is compared, never followed.
    for (eng::Node* child : getChildren()) {
        if (child == s_pBackDialog) {
            s_pBackDialog = nullptr;
        }
    }
}

void LayerBase::setButtonFuncDisableAutoEnable(eng::ui::Button* button) {
    if (button == nullptr) {
        return;
    }
    button->setEnabled(false);
    // The callback holds its own reference, so the button still exists when the delay ends even if
    // it has left the screen by then. The delay itself runs on this layer, not on the button.
    eng::RefPtr<eng::ui::Button> keep(button);
    runAction(eng::Sequence::create(eng::DelayTime::create(kButtonDisableSeconds),
                                    eng::CallFunc::create([keep] { keep->setEnabled(true); }),
                                    nullptr));
}
