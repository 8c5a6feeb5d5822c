#pragma once

// The settings menu: the column of page buttons at the top left of the main
// panel, each showing one settings page beside it; the page showing has its
// button disabled. A button whose page does not exist (yet) stays hidden.

#include "settings/FactoryReset.h"

#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class AllConfigFile;
class QAction;
class TImButton;
class TYbBackImage;

class TSetMenuForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 170;
    static constexpr int Height = 416;

    enum Page : int { Profiles = 1, Security = 2, Network = 3, Messages = 4, Sound = 5, Services = 6, PageCount = 6 };

    // showPage: the main window shows a page at its place in the panel,
    // the menu beside it.
    explicit TSetMenuForm(std::function<void(QWidget* page, const QRect& place)> showPage, QWidget* parent = nullptr);
    // With the settings record the factory reset writes.
    TSetMenuForm(std::function<void(QWidget* page, const QRect& place)> showPage, AllConfigFile& settings,
                 QWidget* parent = nullptr);

    // The page behind a button, where it goes, and what it needs each time
    // it is shown from here (the card state's effects on its controls).
    void setPage(Page page, QWidget* widget, const QRect& place, std::function<void()> shown = {});
    // Shows the factory reset button, enabled and working as `action` (the
    // tray menu's item) is.
    void setFactoryResetAction(QAction* action);
    // A page button: remembers the page, shows it anew (it reads its
    // values again) and disables its button.
    void ShowPage(Page page);
    // The main window's settings button: the profile list, without
    // remembering it as the page shown last.
    void ShowProfiles();
    // A page shown by other means marks its button.
    void markShown(Page page);
    void CardStateChanged(int state) { cardState_ = state; }
    int cardState() const { return cardState_; }
    // The page shown last from a button; 0 before any.
    int shownPage() const { return shownPage_; }

    // The factory reset: asked first, then the card's steps (in service
    // only, each when the one before answered) and the settings record,
    // reported; then what the program added (pages that re-read the card),
    // and the page shown last shows the reset values.
    void RestoreFactorySettings();
    FactoryReset& factoryReset() { return factoryReset_; }
    void addAfterReset(std::function<void()> action) { afterReset_.push_back(std::move(action)); }

    TYbBackImage* BkImage;
    TImButton* CfgfileButton;
    TImButton* SafecfgButton;
    TImButton* NetcfgButton;
    TImButton* MsgcfgButton;
    TImButton* SoundcfgButton;
    TImButton* SupplyButton;
    TImButton* RestorecfgButton;

private:
    void placeButtons();
    struct Entry {
        TImButton* button = nullptr;
        QWidget* widget = nullptr;
        QRect place;
        std::function<void()> shown;
    };
    void present(Page page);
    void applySkin();
    // The reset the user confirmed.
    void runFactoryReset();

    std::function<void(QWidget*, const QRect&)> showPage_;
    FactoryReset factoryReset_;
    // The question before a reset is up: the tray's item asks no second one.
    bool resetAsked_ = false;
    std::vector<std::function<void()>> afterReset_;
    std::array<Entry, PageCount + 1> pages_{};
    int cardState_ = 0;
    int shownPage_ = 0;
};
