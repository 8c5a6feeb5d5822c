// The pages of the main window's content panel and what they ask of it:
// the Internet page, its connection log, the connection profiles and the
// call records.

#include "app/Ui_mainfrm.h"

#include "app/DialupChoice.h"
#include "calls/Ui_call_managerform.h"
#include "business/TBL_base.h"
#include "config/ResStringManager.h"
#include "dataconn/ProfileStore.h"
#include "network/Ui_setnetfrm.h"
#include "platform/DataPaths.h"
#include "services/Ui_setsupply.h"
#include "settings/Ui_setmenufrm.h"
#include "sms/Ui_setmsgfrm.h"
#include "widgets/TImButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>

void TMainform::buildPages()
{
    profiles_ = std::make_unique<ProfileStore>(DataPaths::current().settingsFolder());
    // A profile file that cannot be read leaves an empty default; the
    // Internet page and the Ready step say so when they need it.
    profiles_->loadDefaultProfiles();
    profiles_->loadFactoryProfile();

    Data_connectform = new TData_connectform(*profiles_, this, Mainpanel);
    Data_connectform->setGeometry(0, 0, Mainpanel->width(), Mainpanel->height());
    Data_connectform->hide();
    InternetButton->setEnabled(true);
    connect(InternetButton, &TImButton::clicked, this, [this] { showPage(Data_connectform); });

    buildSettingsPages();
}

void TMainform::buildSettingsPages()
{
    SetMenuForm = new TSetMenuForm([this](QWidget* page, const QRect& place) { showSettingsPage(page, place); },
                                   Mainpanel);
    SetMenuForm->hide();
    Set_netsub = new TSet_netsub(*profiles_, this, Mainpanel);
    Set_netsub->hide();
    SetMenuForm->setPage(TSetMenuForm::Profiles, Set_netsub,
                         QRect(TSet_netsub::Left, TSet_netsub::Top, TSet_netsub::Width, TSet_netsub::Height));
    Set_msgform = new TSet_msgform(generalSettings(), Mainpanel);
    Set_msgform->hide();
    Set_msgform->setCaptionSetter([this](const QString& caption) { setCaption(caption); });
    Set_msgform->setCancelHandler([this] { SetMenuForm->ShowPage(TSetMenuForm::Profiles); });
    SetMenuForm->setPage(TSetMenuForm::Messages, Set_msgform,
                         QRect(TSet_msgform::Left, TSet_msgform::Top, TSet_msgform::Width, TSet_msgform::Height));
    Set_netform = new TSet_netform(generalSettings().record(), this, Mainpanel);
    Set_netform->hide();
    Set_netform->setCaptionSetter([this](const QString& caption) { setCaption(caption); });
    Set_netform->setCancelHandler([this] { SetMenuForm->ShowPage(TSetMenuForm::Profiles); });
    SetMenuForm->setPage(TSetMenuForm::Network, Set_netform,
                         QRect(TSet_netform::Left, TSet_netform::Top, TSet_netform::Width, TSet_netform::Height),
                         [this] { Set_netform->MenuButtonPressed(); });
    ConfigButton->setEnabled(true);
    connect(ConfigButton, &TImButton::clicked, SetMenuForm, &TSetMenuForm::ShowProfiles);
    SetMenuForm->setFactoryResetAction(Menu_FSettings);
    buildSecurityAndSoundPages();
}

void TMainform::showSettingsPage(QWidget* page, const QRect& place)
{
    // The menu is up before the page shows: a page that reads the card as
    // it shows (the call settings) puts up its boxes beside the menu.
    SetMenuForm->show();
    SetMenuForm->raise();
    showPage(page, place, SetMenuForm);
}

void TMainform::settingsPageShown(int page)
{
    if (SetMenuForm)
        SetMenuForm->markShown(static_cast<TSetMenuForm::Page>(page));
}

void TMainform::blockCardCommands()
{
    for (QAction* command : {Menu_Online, Menu_PowerOff, Menu_Offline, Menu_Exit})
        command->setEnabled(false);
}

void TMainform::unblockCardCommands()
{
    // Powering off is not offered again here.
    for (QAction* command : {Menu_Online, Menu_Offline, Menu_Exit, Menu_FSettings})
        command->setEnabled(true);
}

void TMainform::setOfflineCommandEnabled(bool enabled)
{
    Menu_Offline->setEnabled(enabled);
}

void TMainform::setFactoryResetEnabled(bool enabled)
{
    Menu_FSettings->setEnabled(enabled);
}

void TMainform::buildRecordPages()
{
    TBL_base* business = businessRoot();
    if (!business)
        return;
    CrForm = new TCrForm(business->cr(), this, Mainpanel);
    CrForm->hide();
    buildCallWindow();
    Call_managerform->setCallRecords(CrForm);
    CallhisButton->show();
    CallhisButton->setEnabled(true);
    connect(CallhisButton, &TImButton::clicked, this, [this] { showPage(CrForm); });

    DataLogForm = new TDataLogForm(business->cr(), this, Mainpanel);
    DataLogForm->hide();
    Data_connectform->setConnectionLogWriter([this](const ConnectionRecord& connection) {
        if (DataLogForm)
            DataLogForm->WriteConnectionLog(connection);
    });
}

void TMainform::showPage(QWidget* page, const QRect& place, QWidget* beside)
{
    if (!page)
        return;
    Label_Welcom->hide();
    Mainpanel->show();
    for (QWidget* other : Mainpanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != page && other != beside)
            other->hide();
    page->setGeometry(place.isNull() ? Mainpanel->rect() : place);
    page->show();
    page->raise();
    if (pageShown_ != page) {
        pageBeforeShown_ = pageShown_;
        pageShown_ = page;
    }
}

int TMainform::currentDataState() const
{
    return Data_connectform ? Data_connectform->connectionState() : dataState_;
}

std::optional<ModemParameters> TMainform::defaultModemParameters(QString* problem)
{
    ModemParameters parameters;
    const char* problemKey = nullptr;
    if (profiles_ && profiles_->readModemParameters(&parameters, &problemKey) == ProfileResult::Ok)
        return parameters;
    // A field the card must not be sent is named; otherwise the file is.
    *problem = problemKey ? langText(problemKey) : langText("Main_FileError_STR") + QStringLiteral("defaultcfg.ran");
    return std::nullopt;
}

void TMainform::openConnectionLog()
{
    if (!DataLogForm)
        return;
    showPage(DataLogForm);
    DataLogForm->OpenLog();
}

QString TMainform::caption() const
{
    return Label_Caption->text();
}

QString TMainform::contactName(const QString& number)
{
    TBL_base* business = businessRoot();
    return business ? QString::fromStdString(contactNameOf(business->pb(), number.toStdString())) : QString();
}

void TMainform::pushDefaultProfile(const DialProfile& profile)
{
    const std::optional<ModemParameters> parameters = modemParametersOf(profile);
    // A profile the card must not be sent keeps the card's context.
    if (parameters && device_)
        device_->setModemPara(*parameters, {});
}

QList<QObject*> TMainform::dataStateListeners() const
{
    // The security, message-settings and sound pages join this list as
    // they come.
    return {const_cast<TMainform*>(this), Set_netform, Set_SS};
}

void TMainform::updateDialupService()
{
    // A connection keeps its service; the next Ready after it looks again.
    if (!Data_connectform || Data_connectform->connectionState() != TData_connectform::Disconnected)
        return;
    MecDataPort port;
    if (MEC_GetDataPort(&port) != 0)
        return;
    const std::string key = dataPortKey(port);
    if (key == dataPortKey_ && Data_connectform->dialupService())
        return;
    dataPortKey_ = key;
    Data_connectform->setDialupService(makeDialupService(port, DataPaths::current().settingsFile(QStringLiteral("card.ini"))));
}
