/*
 * The settings menu keeps a table, pages_, indexed by Page with slot 0 unused; each slot holds a
 * button, its page widget, the page's place and an on-show callback. setPage fills a slot and
 * shows its button, and placeButtons then packs the visible buttons into one column with the reset
 * button after them. Every showing goes through present, which hides the widget, hands it to the
 * main window's showPage callback and disables only its button. The factory reset asks first, lets
 * FactoryReset do the work, then runs the added after-reset actions and shows the page in view
 * again.
 */
#include "settings/Ui_setmenufrm.h"

#include <QAction>

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QPointer>

namespace {
constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kButtonWidth = 140;
constexpr int kButtonHeight = 32;
constexpr int kGap = 12;
} // namespace

// Uses the program's general settings record as the one the factory reset writes.
TSetMenuForm::TSetMenuForm(std::function<void(QWidget*, const QRect&)> showPage, QWidget* parent)
    : TSetMenuForm(std::move(showPage), generalSettings(), parent)
{
}

TSetMenuForm::TSetMenuForm(std::function<void(QWidget*, const QRect&)> showPage, AllConfigFile& settings,
                           QWidget* parent)
    : QWidget(parent), showPage_(std::move(showPage)), factoryReset_(settings)
{
    setObjectName(QStringLiteral("TSetMenuForm"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    BkImage = new TYbBackImage(this);
    BkImage->setObjectName(QStringLiteral("BkImage"));
    BkImage->setGeometry(0, 0, Width, Height);

    // The starting row place is replaced by placeButtons; for example, row 2 gives y = 20 + 2 × 44
    // = 108. Each button stays hidden until setPage gives it a page.
    const auto button = [&](const char* name, const char* key, int row) {
        TImButton* b = makeImButton(this, name, {kLeft, kTop + row * (kButtonHeight + kGap), kButtonWidth, kButtonHeight});
        b->setText(langText(key));
        b->hide();
        return b;
    };
    CfgfileButton = button("CfgfileButton", "SET_MSG_STR_CONFIG_FILESETING", 0);
    SafecfgButton = button("SafecfgButton", "SET_BTN_STR_SECURITYSETING", 1);
    NetcfgButton = button("NetcfgButton", "SET_BTN_STR_NETSETING", 2);
    MsgcfgButton = button("MsgcfgButton", "SET_BTN_STR_MSGSETING", 3);
    SoundcfgButton = button("SoundcfgButton", "SET_BTN_STR_ALERTSETING", 4);
    SupplyButton = button("SupplyButton", "SET_SUPPLY_SERVICE", 5);
    // The factory reset, as the tray menu offers it: desktops without a tray
    // reach it here. It shows once it is tied to the tray's item.
    RestorecfgButton = button("RestorecfgButton", "SET_BTN_STR_RESTOREDEFAULT", 6);
    RestorecfgButton->setToolTip(langText("SET_HNT_STR_RESTOREFACTORYSETING"));
    // Stays disabled until setFactoryResetAction ties it to the tray's item.
    RestorecfgButton->setEnabled(false);

    // Slot 0 is nullptr so that an index equals its Page value (Profiles 1 to Services 6). Every
    // loop here starts at Profiles, so slot 0's empty button is never used.
    const std::array<TImButton*, PageCount + 1> buttons = {nullptr, CfgfileButton, SafecfgButton, NetcfgButton,
                                                           MsgcfgButton, SoundcfgButton, SupplyButton};
    for (int page = Profiles; page <= PageCount; ++page) {
        pages_[page].button = buttons[page];
        connect(buttons[page], &TImButton::clicked, this, [this, page] { ShowPage(static_cast<Page>(page)); });
    }
    applySkin();
}

void TSetMenuForm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(CfgfileButton, "SETMENU.CFGFILEBUTTON");
    applySkinTo(BkImage, "SETMENU.BKIMAGE");
    applySkinTo(MsgcfgButton, "SETMENU.MSGCFGBUTTON");
    applySkinTo(NetcfgButton, "SETMENU.NETCFGBUTTON");
    applySkinTo(RestorecfgButton, "SETMENU.RESTORECFGBUTTON");
    applySkinTo(SafecfgButton, "SETMENU.SAFECFGBUTTON");
    applySkinTo(SoundcfgButton, "SETMENU.SOUNDCFGBUTTON");
    applySkinTo(SupplyButton, "SETMENU.SUPPLYBUTTON");
}

// page must be one of the six pages, since slot 0 has no button. A null widget hides the button
// and drops it from the column.
void TSetMenuForm::setPage(Page page, QWidget* widget, const QRect& place, std::function<void()> shown)
{
    Entry& entry = pages_[page];
    entry.widget = widget;
    entry.place = place;
    entry.shown = std::move(shown);
    entry.button->setVisible(widget != nullptr);
    placeButtons();
}

// For example, with only Profiles and Network set, Profiles goes to y 20, Network to 64 and the
// reset button to 108. Hidden buttons are not moved.
void TSetMenuForm::placeButtons()
{
    // The buttons of the pages there stand one under the other, the factory
    // reset last.
    int row = 0;
    for (int other = Profiles; other <= PageCount; ++other) {
        TImButton* button = pages_[other].button;
        if (pages_[other].widget)
            button->move(kLeft, kTop + row++ * (kButtonHeight + kGap));
    }
    RestorecfgButton->move(kLeft, kTop + row * (kButtonHeight + kGap));
}

void TSetMenuForm::setFactoryResetAction(QAction* action)
{
    // Allowed exactly when the tray's item is, and doing what it does.
    const auto follow = [this, action] { RestorecfgButton->setEnabled(action->isEnabled()); };
    // follow runs once now to copy the action's current state; the changed signal keeps it in step
    // afterwards.
    connect(action, &QAction::changed, this, follow);
    connect(RestorecfgButton, &TImButton::clicked, action, &QAction::trigger);
    follow();
    RestorecfgButton->show();
    placeButtons();
}

// A slot without a widget does nothing and leaves shownPage_ as it was.
void TSetMenuForm::ShowPage(Page page)
{
    if (!pages_[page].widget)
        return;
    shownPage_ = page;
    present(page);
}

void TSetMenuForm::ShowProfiles()
{
    present(Profiles);
}

void TSetMenuForm::present(Page page)
{
    Entry& entry = pages_[page];
    if (!entry.widget)
        return;
    // Hidden first, so that showing makes it read its values again.
    entry.widget->hide();
    showPage_(entry.widget, entry.place);
    markShown(page);
    if (entry.shown)
        entry.shown();
}

// Every other button is enabled, hidden ones included.
void TSetMenuForm::markShown(Page page)
{
    for (int other = Profiles; other <= PageCount; ++other)
        pages_[other].button->setEnabled(other != page);
}

void TSetMenuForm::RestoreFactorySettings()
{
    // One reset at a time: the tray's item may be chosen again meanwhile.
    if (factoryReset_.running() || resetAsked_)
        return;
    resetAsked_ = true;
    Ask(parentWidget(), langText("SET_MSG_STR_DEFAULTASK"), MsgIcon::Question, [menu = QPointer<TSetMenuForm>(this)](bool confirmed) {
        if (!menu)
            return;
        menu->resetAsked_ = false;
        if (confirmed)
            menu->runFactoryReset();
    });
}

void TSetMenuForm::runFactoryReset()
{
    // Only the states Online, NetworkCheck and Ready count as in service.
    const bool inService = cardState_ == Online || cardState_ == NetworkCheck || cardState_ == Ready;
    // The card's steps answer later; the report comes after the last.
    factoryReset_.run(inService, [this](const FactoryReset::Outcome& outcome) {
        ShowMessage(parentWidget(), outcome.text, MsgIcon::Information);
        for (const auto& action : afterReset_)
            action();
        // The page in view reads the reset values; one out of view reads
        // them when it is next shown.
        if (isVisible())
            present(shownPage_ != 0 ? static_cast<Page>(shownPage_) : Profiles);
    });
}
