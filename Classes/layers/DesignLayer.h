// The design screen: the photo from the dress-up screen, tilted on the share background in
// one of three frames, a canvas to draw on with six pens, and the save into the album.
#pragma once

#include <string>

#include "Classes/base/StudioLayer.h"
#include "engine/core/Core.h"

class PenSelectLayer;
class WriteTouchNode;

namespace eng {
class RenderTexture;
}

class DesignLayer : public StudioLayer {
public:
    // The music of the screen.
    static const char* const kMusic;
    // The album the pictures are saved into.
    static const char* const kAlbumName;
    // The messages after a save (each with its trailing blank).
    // The save message: its first line spoken, the next saying where the picture went.
    static const char* const kSavedMessage;
    static const char* const kSavedInFolder;
    static const char* const kSavedAsDownload;
    // The dialogs' font, which the folder's lines are measured in.
    static const char* const kMessageFont;
    // The message shown once a picture is saved as `path`, in the game's language.
    static std::string savedMessage(const std::string& path);
    static const char* const kSaveFailedMessage;
    // The number of photo frames.
    static constexpr int kFrameCount = 3;
    // The pen in hand when the screen opens, so the first stroke draws: the first pen button,
    // with the first colour of its kind.
    static const char* const kFirstPenButton;
    // The ring shown around the chosen pen's button, and the pulsing hint's name.
    static const char* const kChosenPenPicture;
    static const char* const kPenHintName;

    // The screen showing `picture` (the dress-up photo); null (logged) when it cannot be built.
    static DesignLayer* create(const std::string& layoutFile, eng::RenderTexture* picture);
    ~DesignLayer() override;
    // A new scene holding this screen.
    eng::Scene* createScene();

    // Layout, buttons, photo, background, frame 1, the canvas, the pen picker and the pen table.
    virtual bool initWithFile(const std::string& layoutFile, eng::RenderTexture* picture);
    using StudioLayer::initWithFile;

    // Routes the touch events of the layout's button `name` to onUIButtonClicked.
    void bindButtonEvent(const std::string& name);
    // The button dispatcher (touch ended only; nothing at all during a save).
    virtual void onUIButtonClicked(eng::Ref* sender, eng::ui::Widget::TouchEventType type);
    // The pen picker's pick: a pen kind and the icon's index (0 to 23).
    void onPenSelect(const std::string& kind, int index);
    // The pen picker's slider (20 to 100) sets the brush scale (0.2 to 1.0).
    void ControSliderChanage(float value);

    // Sound, then the leave confirmation; false while it is already open.
    bool onKeyReleased() override;
    using StudioLayer::onKeyReleased;
    // "Yes" of the leave confirmation goes back to the pet selection.
    void onPositiveClicked(eng::Node* dialog) override;
    void onNegativeClicked(eng::Node* dialog) override;

    // Back-key registration and the music.
    void onEnter() override;
    void onExit() override;

    // The picture a parent keeps: the whole frame with the photo and the drawing, centred on
    // the share background, without buttons, at the window's pixel size; null when none can
    // be made. The caller releases the image.
    eng::Image* renderPicture();
    // The part of the screen (world units, possibly beyond its edges) a saved picture of
    // `aspect` (width / height) shows: the frame with a margin, centred.
    eng::Rect getPictureRegion(float aspect) const;
    // The frame's outline on screen (world units).
    eng::Rect getFrameBox() const;
    // Pixels per design unit of the dress-up photo: double where the screen draws from the
    // double-resolution pictures, so the photo is as sharp as the frame around it.
    static float photoDensity();
    // Pixels per design unit of the window: the drawing canvas's density, so strokes are as
    // sharp as the screen.
    static float canvasDensity();

    // The pen button whose pen is in hand.
    const std::string& getChosenPen() const { return m_strChosenPen; }
    // The pulsing hint on the pens, null once the first stroke began.
    eng::Node* getPenHint() const { return m_pPenHint; }

    eng::RenderTexture* getPicture() const { return m_pPicture; }
    WriteTouchNode* getWriteNode() const { return m_pWriteNode; }
    PenSelectLayer* getPenSelectLayer() const { return m_pPenSelectLayer.get(); }
    eng::Sprite* getFrame() const { return m_pFrame; }
    // The frame shown, 1 to 3.
    int getFrameNumber() const;
    bool canClick() const { return m_bCanClick; }

protected:
    DesignLayer() = default;

private:
    void showFrame();
    void save();
    // Fits the frame, whole and centred, into the screen beside the pen column.
    void layoutPicture();
    void relayout(const ScreenChange& change) override;
    // Opens the pen picker with the pens of `kind`.
    void showPicker(const std::string& kind);
    // Shows the ring on `button` (a pen button) and remembers it as the chosen pen.
    void markChosenPen(const std::string& button);
    void removePenHint();

    eng::RenderTexture* m_pPicture = nullptr;
    // Photo and frame, laid out in the design frame's units as drawn, placed as one.
    eng::Node* m_pPictureNode = nullptr;
    eng::Rect m_frameBox;  // the frame picture's drawn part, in m_pPictureNode's units
    WriteTouchNode* m_pWriteNode = nullptr;
    eng::RefPtr<PenSelectLayer> m_pPenSelectLayer;
    eng::ValueMap m_penInfo;
    eng::Sprite* m_pFrame = nullptr;
    int32_t m_iFrameIndex = 0;
    bool m_bCanClick = true;
    std::string m_strChosenPen;
    eng::Sprite* m_pChosenMark = nullptr;  // a child of the chosen pen's button
    eng::Node* m_pPenHint = nullptr;
};
