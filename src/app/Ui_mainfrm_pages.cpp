// The pages of the main window's content panel and what they ask of it:
// the Internet page and its connection log.

#include "app/Ui_mainfrm.h"

#include "app/DialupChoice.h"
#include "config/ResStringManager.h"
#include "dataconn/ProfileStore.h"
#include "widgets/TImButton.h"

#include <QCoreApplication>
#include <QLabel>

void TMainform::buildPages()
{
    profiles_ = std::make_unique<ProfileStore>(QStringLiteral("."));
    // A profile file that cannot be read leaves an empty default; the
    // Internet page and the Ready step say so when they need it.
    profiles_->loadDefaultProfiles();
    profiles_->loadFactoryProfile();

    Data_connectform = new TData_connectform(*profiles_, this, Mainpanel);
    Data_connectform->setGeometry(0, 0, Mainpanel->width(), Mainpanel->height());
    Data_connectform->hide();
    InternetButton->setEnabled(true);
    connect(InternetButton, &TImButton::clicked, this, [this] { showPage(Data_connectform); });
}

void TMainform::showPage(QWidget* page)
{
    if (!page)
        return;
    Label_Welcom->hide();
    Mainpanel->show();
    for (QWidget* other : Mainpanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != page)
            other->hide();
    page->setGeometry(0, 0, Mainpanel->width(), Mainpanel->height());
    page->show();
    page->raise();
}

int TMainform::currentDataState() const
{
    return Data_connectform ? Data_connectform->connectionState() : dataState_;
}

bool TMainform::readModemParameters(std::string* pdpType, std::string* apn, std::string* pdpAddress)
{
    if (!profiles_)
        return false;
    QString type, name, address;
    if (profiles_->readModemParameters(&type, &name, &address) != ProfileResult::Ok)
        return false;
    *pdpType = type.toStdString();
    *apn = name.toStdString();
    *pdpAddress = address.toStdString();
    return true;
}

void TMainform::openConnectionLog()
{
}

QList<QObject*> TMainform::dataStateListeners() const
{
    // The security, network, service, message-settings and sound pages join
    // this list as they come.
    return {const_cast<TMainform*>(this)};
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
    Data_connectform->setDialupService(makeDialupService(port, QStringLiteral("./card.ini")));
}
