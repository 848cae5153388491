#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Singleton.h"

namespace eng {
class Image;
}

// The game's reach into the application around it: the more-games page, analytics, the news
// pop-up and the photo album. On a desktop each service is a stand-alone implementation.

// How the more-games page appears; the game always asks for 2.
enum MoreGameAnimationType {
    MoreGameAnimationTypeNone = 0,
    MoreGameAnimationTypeFade = 1,
    MoreGameAnimationTypeSlide = 2,
};

// The cross-promotion page.
class CrossPromoService : public eng::Singleton<CrossPromoService> {
public:
    // Whether this platform has a more-games page to open; the screens show their "more
    // games" button only then. The desktop and the browser have none unless one is set.
    bool hasPage() const { return !m_strPage.empty(); }
    // Sets the page's address (empty: no page).
    void setPage(const std::string& address) { m_strPage = address; }
    // Opens the more-games page (logged where nothing can open it).
    void show(MoreGameAnimationType animation,
              const std::map<std::string, std::string>* parameters = nullptr);

private:
    friend class eng::Singleton<CrossPromoService>;
    CrossPromoService() = default;
    std::string m_strPage;
};

// The analytics session.
class Analytics : public eng::Singleton<Analytics> {
public:
    // Closes the session just before the game ends.
    void endSession();

private:
    friend class eng::Singleton<Analytics>;
    Analytics() = default;
};

// News pop-up, photo album and storage.
class DeviceServices : public eng::Singleton<DeviceServices> {
public:
    // Asks for the news pop-up.
    void doNewsBlast();
    // Writes the picture as a JPEG named by the local time ("2027-01-01 01-40-28.jpg", then
    // " (2)", " (3)"... in the same second) into <storage>/<albumName> and calls
    // done(success) before returning. Never replaces a picture, even one another game saves
    // into the same folder at the same moment. The time stamp goes to the stamp sink; the
    // picture, saved or failed, to the log.

    void saveToAlbum(const eng::Image& image, const std::function<void(bool)>& done,
                     const std::string& albumName);

    // Removes the unfinished pictures a killed game left in <storage>/<albumName>.
    void removeStaleTemporaries(const std::string& albumName);
    // Told each save's time stamp, for the program to print where its user looks (nullptr:
    // nobody; the log line of the save names the picture either way).
    void setStampSink(std::function<void(const std::string&)> sink) {
        m_fStampSink = std::move(sink);
    }

    // Whether a saved picture leaves the game as a download (the browser build) rather than
    // staying in a folder the player can open.
    static bool picturesBecomeDownloads();
    // The storage folder pictures go under: the user's pictures folder unless overridden.
    std::string getSDCardPath();
    // Overrides the storage folder (the program's --pictures-dir); empty restores the default.
    void setStoragePath(const std::string& path) { m_strStoragePath = path; }
    // Creates a folder with its parents; an existing folder counts as success.
    bool createDirectory(const std::string& path);
    // Tells the gallery about a new file.
    void refreshDCIM(const std::string& path);
    // The local time used for picture names (replaceable for tests).
    std::function<std::string()> m_fTimeStamp;

    // Told once per saveToAlbum, before `done`: the picture's path and whether it was saved.
    using SaveObserver = std::function<void(const std::string& path, bool success)>;
    // Returns a handle for removal (safe from inside a call).
    int addSaveObserver(SaveObserver observer);
    void removeSaveObserver(int handle);

private:
    friend class eng::Singleton<DeviceServices>;
    DeviceServices();
    // The name unfinished pictures are written under (see AtomicFile.h).
    static const char* const kTemporaryName;
    bool writePicture(const eng::Image& image, const std::string& dir, const std::string& name,
                      std::string* file);
    std::function<void(const std::string&)> m_fStampSink;
    std::string m_strStoragePath;
    std::vector<std::pair<int, SaveObserver>> m_saveObservers;
    int m_nextSaveObserverId = 1;
};
