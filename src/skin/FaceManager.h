#pragma once

#include "platform/ProfileReader.h"

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

#include <memory>
#include <optional>

class QObject;
class QWidget;

// Gives the windows their pictures and colours: a picture sheet and an INI
// file that says, per control section ("MAIN.CALLBUTTON"), which rectangle
// of the sheet it shows and which colours it uses. The sheet is decoded once
// per selection; each control gets its own picture cut from it.
class FaceManager {
public:
    static constexpr int MainSheet = 1;   // the main window
    static constexpr int OthersSheet = 2; // every other window

    int enabled = 0;
    int sheetKind = 0;
    QString iniPath;
    QString pngPath;

    // Loads the sheet of a kind; false on any failure.
    bool selectSheet(int kind);
    void apply(QObject* control, const QString& section) const;

    // A picture of the sheet under a key of a section, if the key holds a
    // valid rectangle with a positive size.
    std::optional<QImage> readPicture(const QString& section, const QString& key) const;
    std::optional<QColor> readColor(const QString& section, const QString& key) const;
    QString readValue(const QString& section, const QString& key) const;

    // True when the object's own class (not an ancestor) has this name.
    static bool isClass(const QObject* object, const char* className);
    // A Windows colour number (blue in the high byte) as a colour.
    static QColor fromColorNumber(long value);

private:
    void applyImageList(QObject* control, const QString& section) const;
    void applyColors(QWidget* widget, const QString& section, QPalette::ColorRole text,
                     QPalette::ColorRole back) const;
    void applyPictures(QObject* control, const QString& section) const;

    QImage sheet_;
    std::unique_ptr<ProfileReader> ini_;
};

// The process-wide manager and its state: 0 none, 1 usable, 2 a selection
// failed and nothing is applied until the manager is destroyed.
enum SkinState { SkinNone = 0, SkinReady = 1, SkinFailed = 2 };

void createSkinManager();
void enableSkinManager(int value);
bool selectSkinSheet(int kind);
void applySkinTo(QObject* control, const char* section);
void destroySkinManager();
SkinState currentSkinState();
FaceManager* skinManager();

// For a window made after start-up: uses the manager if one exists, or makes
// one for the time of its life (sheet 2 selected) and destroys it again.
class ScopedOthersSkin {
public:
    ScopedOthersSkin();
    ~ScopedOthersSkin();
    ScopedOthersSkin(const ScopedOthersSkin&) = delete;
    ScopedOthersSkin& operator=(const ScopedOthersSkin&) = delete;

private:
    bool owned_;
};
