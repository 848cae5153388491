/*
 * Shows a grid of pen icons with a size slider and reports what is picked. init() builds the panel
 * once; show() refills the grid for one kind, moves the layer to the given parent and sends the
 * slider value out. Each grid picture carries its kind as its node name, which onGridItemClick()
 * reads back before it emits an event, calls the owner and closes the layer. choosePen() needs no
 * instance: it turns a kind and an index into a pen, falling back to usable values where the table
 * fails. The layer leaves its parent on closing and can be shown again, so whoever reuses it must
 * hold a reference.
 */
#include "Classes/views/PenSelectLayer.h"

#include <cctype>
#include <cstdio>

#include "Classes/DesignSpace.h"
#include "Classes/Depends/extend/IAPAdapter.h"
#include "Classes/Depends/util/KDUtil.h"
#include "Classes/ZOrder.h"
#include "Classes/base/KDAudioPlayer.h"
#include "Classes/events/GameEvents.h"
#include "engine/render/Render.h"
#include "engine/ui/Button.h"
#include "engine/ui/MenuItemSprite.h"
#include "engine/ui/extension/ControlSlider.h"

namespace {

const char* const kPanelFile = "write/bg_colour.png";
const char* const kIconBgFile = "write/bg_icon.png";
const char* const kFirstTitleFile = "write/bicolor.png";
const char* const kSliderTrackFile = "write/sound_volume_1.png";
const char* const kSliderThumbFile = "write/sound_volume_2.png";
const char* const kCloseFile = "write/close.png";
const char* const kMagicPen = "magic_pen";
// Size of the panel picture, kept when the picture is missing so the controls still fit.
const eng::Size kPanelSize(850.0f, 620.0f);

// A sprite of `file`, or an empty one of `fallback` size (one log line) when it is missing.
eng::Sprite* spriteOrBlank(const std::string& file, const eng::Size& fallback) {
    if (eng::Sprite* sprite = eng::Sprite::create(file)) {
        return sprite;
    }
    eng::logWarning("PenSelectLayer: missing picture %s", file.c_str());
    eng::Sprite* blank = eng::Sprite::create();
    blank->setContentSize(fallback);
    return blank;
}

std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    // The cast matters: std::isspace is undefined for negative char values, which bytes outside
    // ASCII can be. Text made only of spaces ends with both marks equal and gives an empty string.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) {
        ++begin;
    }
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// True for "r,g,b,a" (optionally in braces): four whole numbers from 0 to 255. Anything else
// would parse into some colour, often an invisible one.
bool isWellFormedColour(const std::string& raw) {
    std::string text = trimmed(raw);
    // Braces are removed only as a pair; a single one stays in its piece and fails the digit check
    // below.
    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
        text = text.substr(1, text.size() - 2);
    }
    int pieces = 0;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string piece = trimmed(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // At most three characters, all digits, keeps std::stoi from throwing. An empty piece
        // rejects an empty text as well as "1,2,3," and "1,,2,3"; a minus sign fails the digit
        // check.
        if (piece.empty() || piece.size() > 3) {
            return false;
        }
        for (char c : piece) {
            if (!std::isdigit(static_cast<unsigned char>(c))) {
                return false;
            }
        }
        if (std::stoi(piece) > 255) {
            return false;
        }
        ++pieces;
        if (comma == std::string::npos) {
            break;
        }
        // After a trailing comma this equals the text's length, which find() and substr() both
        // accept, so the next round sees an empty piece and rejects it.
        start = comma + 1;
    }
    return pieces == 4;
}

nlohmann::ordered_json colourJson(const eng::Color4B& c) {
    // The channels are small integers and are written as numbers, so opaque black becomes
    // [0,0,0,255].
    return nlohmann::ordered_json::array({c.r, c.g, c.b, c.a});
}

}  // namespace

const char* const PenSelectLayer::kOpenSound = "ui/picker_open.mp3";

PenSelectLayer* PenSelectLayer::create(const std::string& file) {
    // The cast picks the init() that takes a file name, since the using declaration in the class
    // brings in the base overloads as well.
    return eng::createWith(
        new PenSelectLayer(),
        static_cast<bool (PenSelectLayer::*)(const std::string&)>(&PenSelectLayer::init), file);
}

bool PenSelectLayer::init(const std::string& file) {
    if (!CoverLayer::init()) {
        return false;
    }
    // Without a readable table m_penInfo stays empty and the picker still works; for kinds that
    // need the table, the event then reports the fallback colours.
    if (!file.empty() && eng::FileUtils::getInstance()->isFileExist(file)) {
        m_penInfo = eng::FileUtils::getInstance()->getValueMapFromFile(file);
    }

    m_pPanel = spriteOrBlank(kPanelFile, kPanelSize);
    m_pPanel->setPosition(eng::Vec2(SCREEN_SIZE.width / 2, SCREEN_SIZE.height / 2));
    addChild(m_pPanel, 10);

    m_pIconBg = spriteOrBlank(kIconBgFile, eng::Size(132.0f, 112.0f));
    m_pIconBg->setPosition(eng::Vec2(123.5f, 489.0f));
    m_pPanel->addChild(m_pIconBg);
    m_pTitle = spriteOrBlank(kFirstTitleFile, eng::Size(110.0f, 90.0f));
    const eng::Size& bgSize = m_pIconBg->getContentSize();
    m_pTitle->setPosition(eng::Vec2(bgSize.width / 2, bgSize.height / 2));
    m_pIconBg->addChild(m_pTitle);

    m_pSlider =
        eng::extension::ControlSlider::create(kSliderTrackFile, kSliderTrackFile, kSliderThumbFile);
    if (m_pSlider != nullptr) {
        m_pSlider->setPosition(eng::Vec2(525.0f, 488.0f));
        m_pPanel->addChild(m_pSlider);
        m_pSlider->setMaximumValue(kSliderMaximum);
        m_pSlider->setMinimumValue(kSliderMinimum);
        m_pSlider->addTargetWithActionForControlEvents(
            this,
            [this](eng::Ref* sender, eng::extension::Control::EventType event) {
                sliderCall(sender, event);
            },
            eng::extension::Control::EventType::VALUE_CHANGED);
        // Set once the range is in place, so the start value of 100 is judged against 20 to 100
        // and not against the slider's default range.
        m_pSlider->setValue(kSliderMaximum);
    } else {
        eng::logWarning("PenSelectLayer::init: no size slider; brushes keep full size");
    }

    m_pGridView = kids::KDGridView::create(eng::Size(kGridWidth, kGridHeight));
    // The grid is the one control the picker cannot do without: show() uses it unchecked, so
    // creation fails here.
    if (m_pGridView == nullptr) {
        return false;
    }
    m_pGridView->setPosition(eng::Vec2(402.0f, 225.0f));
    m_pGridView->m_fBottomMargin = 160;
    m_pGridView->setDirection(kids::KDGridView::Direction::VERTICAL);
    // With 24 icons this makes four full rows and a fifth row of four.
    m_pGridView->m_iColumns = 5;
    m_pGridView->m_fLeftMargin = 20;
    m_pGridView->setItemClickCall(
        [this](int tag, eng::MenuItem* item, int index) { onGridItemClick(tag, item, index); });
    m_pGridView->setItemTouchGate(tapGate());
    m_pPanel->addChild(m_pGridView);

    m_pCloseButton = eng::ui::Button::create(kCloseFile);
    m_pCloseButton->setPosition(eng::Vec2(794.0f, 566.0f));
    m_pPanel->addChild(m_pCloseButton);
    bindTap(m_pCloseButton,
            [this](eng::Ref*, eng::ui::Widget::TouchEventType) { onCloseTouched(); });
    return true;
}

std::string PenSelectLayer::iconFile(const std::string& kind, int number) {
    char file[256];
    // Numbers start at 1 while grid indices start at 0. Kind "chalk" with number 3 gives
    // "write/chalk/icon_chalk_3.png"; snprintf cuts a path that would overrun the buffer.
    std::snprintf(file, sizeof file, "write/%s/icon_%s_%d.png", kind.c_str(), kind.c_str(), number);
    return file;
}

float PenSelectLayer::getSliderValue() const {
    // The fallback means full brush size, matching the warning in init().
    return m_pSlider != nullptr ? m_pSlider->getValue() : kSliderMaximum;
}

void PenSelectLayer::show(eng::Node* parent, const std::string& kind) {
    if (parent == nullptr) {
        eng::log("PenSelectLayer::show: no parent for %s", kind.c_str());
        return;
    }
    // Removal from the old parent may drop the last reference, and the layer is still needed for
    // the new one.
    eng::RefPtr<PenSelectLayer> keep(this);
    // A node can have only one parent, so it must leave the old one before addChild() below.
    if (getParent() != nullptr) {
        removeFromParent();
    }
    // Taken off the screen during a snap, the grid lost the snap's delayed unlock.
    m_pGridView->resetLock();

    m_pTitle->setTexture("write/" + kind + ".png");
    KDAudioPlayer::getInstance()->playEffect(kOpenSound);

    m_icons.clear();
    std::vector<eng::Sprite*> items;
    for (int n = 1; n <= kIconCount; ++n) {
        const std::string file = iconFile(kind, n);
        eng::Sprite* bg = eng::Sprite::create(kIconBgFile);
        eng::Sprite* icon = eng::Sprite::create(file);
        if (icon == nullptr) {
            eng::logWarning("PenSelectLayer::show: missing icon %s", file.c_str());
        }
        // A missing icon leaves its bare background as the item, and a missing background leaves
        // the icon alone. Only when both are missing is the item null.
        eng::Sprite* item = bg;
        if (bg != nullptr && icon != nullptr) {
            const eng::Size& s = bg->getContentSize();
            icon->setPosition(eng::Vec2(s.width / 2, s.height / 2));
            bg->addChild(icon);
        } else if (bg == nullptr) {
            item = icon;
        }
        if (item != nullptr) {
            // This name is the only place the kind is kept; onGridItemClick() takes it from the
            // picture that was tapped.
            item->setName(kind);
        }
        // Null entries are stored too, so position n - 1 stands for icon n in both lists. m_icons
        // holds references to the sprites.
        m_icons.emplace_back(item);
        items.push_back(item);
    }
    m_pGridView->setAdapter(kids::IAPAdapter::create(items, ""));

    parent->addChild(this, zorder::kLayout);
    // The slider has not moved, so the handler is called by hand to give the owner the current
    // size. A null slider is fine, as the sender is ignored and getSliderValue() has its own
    // fallback.
    sliderCall(m_pSlider, eng::extension::Control::EventType::VALUE_CHANGED);
}

void PenSelectLayer::onGridItemClick(int /*tag*/, eng::MenuItem* item, int index) {
    // The owner's callback or layerClose() may release the layer while this method is still
    // running.
    eng::RefPtr<PenSelectLayer> keep(this);
    std::string kind;
    // If the item is of another type or has no picture, the kind stays empty and the pick is still
    // reported with it.
    if (auto* sprite = dynamic_cast<eng::MenuItemSprite*>(item)) {
        if (eng::Node* picture = sprite->getNormalImage()) {
            kind = picture->getName();
        }
    }

    // Looked up without log lines, because the result serves only the event below; the owner
    // receives the kind and index, not this choice.
    const PenChoice choice = choosePen(m_penInfo, kind, index, false);
    nlohmann::ordered_json colours = nlohmann::ordered_json::object();
    if (choice.hasPenColor) {
        colours["pen"] = colourJson(choice.penColor);
    }
    if (choice.hasStrokeColor) {
        colours["stroke"] = colourJson(choice.strokeColor);
    }
    // The scale is the slider value as a fraction: 20 gives 0.2 and 100 gives 1.0.
    GameEvents::emit("pen_chosen", {{"kind", kind},
                                    {"index", index},
                                    {"colours", colours},
                                    {"scale", getSliderValue() * 0.01f}});

    if (m_selectCallback) {
        // A copy is called, so the owner may replace or clear m_selectCallback from inside it
        // without destroying the function that is running.
        auto callback = m_selectCallback;
        callback(kind, index);
    }
    layerClose();
    KDAudioPlayer::getInstance()->playEffect("ui/button_common.mp3");
}

void PenSelectLayer::sliderCall(eng::Ref* /*sender*/, eng::extension::Control::EventType) {
    const float value = getSliderValue();
    if (m_sliderCallback) {
        // Copied for the same reason as the pick callback.
        auto callback = m_sliderCallback;
        callback(value);
    }
    eng::log("sliderCall  %f", value);
}

void PenSelectLayer::layerClose() {
    eng::RefPtr<PenSelectLayer> keep(this);
    removeFromParent();
    KDAudioPlayer::getInstance()->playEffect("ui/pop_close.mp3");
}

void PenSelectLayer::onCloseTouched() {
    // The check lets a repeated touch arrive after the layer has gone. Nothing may use the object
    // after the removal, as no reference is held here.
    if (getParent() != nullptr) {
        removeFromParent();
    }
}

PenChoice PenSelectLayer::choosePen(const eng::ValueMap& penInfo, const std::string& kind,
                                    int index, bool writeLog) {
    PenChoice choice;
    // Magic pens are defined by their picture alone and skip the table. Index 4 gives
    // "write/magic_pen/icon_magic_pen_5.png", and both colour flags stay false, so applyTo()
    // leaves the canvas colours untouched.
    if (kind == kMagicPen) {
        int number = index + 1;
        if (index < 0 || index >= kIconCount) {
            if (writeLog) {
                eng::logWarning("PenSelectLayer::choosePen: no magic pen %d, the first is used",
                                index);
            }
            number = 1;
        }
        choice.penType = PenChoice::kTypeMagic;
        choice.brushFile = iconFile(kind, number);
        return choice;
    }

    // Points into `penInfo`, and stays null when the kind, the index or the entry's type does not
    // fit.
    const eng::ValueMap* entry = nullptr;
    auto found = penInfo.find(kind);
    // The type is tested before asValueVector(), just as each entry is tested before asValueMap(),
    // because a table file can hold any type at any place.
    if (found == penInfo.end() || found->second.getType() != eng::Value::Type::VECTOR) {
        if (writeLog) {
            eng::logWarning("PenSelectLayer::choosePen: the pen table has no kind \"%s\"",
                            kind.c_str());
        }
    } else {
        const eng::ValueVector& entries = found->second.asValueVector();
        if (index < 0 || index >= static_cast<int>(entries.size())) {
            if (writeLog) {
                eng::logWarning(
                    "PenSelectLayer::choosePen: the pen table has %d entries for \"%s\", none "
                    "for index %d",
                    static_cast<int>(entries.size()), kind.c_str(), index);
            }
        } else if (entries[static_cast<size_t>(index)].getType() != eng::Value::Type::MAP) {
            if (writeLog) {
                eng::logWarning("PenSelectLayer::choosePen: entry %d of \"%s\" is no dictionary",
                                index, kind.c_str());
            }
        } else {
            entry = &entries[static_cast<size_t>(index)].asValueMap();
        }
    }

    // A colour that cannot be read falls back: black for the brush, the brush's colour for
    // the outline.
    auto readColour = [&](const char* key, const eng::Color4B& fallback) {
        // The missing entry has been logged above, so its two colours fall back without further
        // lines.
        if (entry == nullptr) {
            return fallback;
        }
        auto it = entry->find(key);
        // A missing key becomes an empty text, which fails the check and is treated and logged
        // like a malformed colour.
        const std::string text = it != entry->end() ? it->second.asString() : "";
        if (!isWellFormedColour(text)) {
            if (writeLog) {
                eng::logWarning(
                    "PenSelectLayer::choosePen: malformed %s colour \"%s\" in entry "
                    "%d of \"%s\"",
                    key, text.c_str(), index, kind.c_str());
            }
            return fallback;
        }
        return kids::KDUtil::changeStringToColor4B(text);
    };
    // The brush colour must be read first because it is the fallback for the outline: with a good
    // "pen" and a bad "stroke" both end up the same.
    const eng::Color4B penColor = readColour("pen", eng::Color4B(0, 0, 0, 255));
    const eng::Color4B strokeColor = readColour("stroke", penColor);
    if (writeLog) {
        eng::log("pencolor(%d,%d,%d,%d)", penColor.r, penColor.g, penColor.b, penColor.a);
        eng::log("strokeColor(%d,%d,%d,%d)", strokeColor.r, strokeColor.g, strokeColor.b,
                 strokeColor.a);
    }

    // Only "bicolor" and "highlighters" ask for an outline colour. A kind not listed here keeps
    // kKeepType, so applyTo() sets the brush colour but leaves the canvas's pen type alone.
    if (kind == "watercolour") {
        choice.penType = PenChoice::kTypeNormal;
    } else if (kind == "chalk") {
        choice.penType = PenChoice::kTypeChalk;
    } else if (kind == "bicolor") {
        choice.penType = PenChoice::kTypeBicolor;
        choice.hasStrokeColor = true;
    } else if (kind == "highlighters") {
        choice.penType = PenChoice::kTypeHighlighter;
        choice.hasStrokeColor = true;
    }
    // Stored for each table kind, but applied only where hasStrokeColor was set above.
    choice.strokeColor = strokeColor;
    choice.penColor = penColor;
    choice.hasPenColor = true;
    return choice;
}
