/*
 * Runs the add dialog. Each showing starts from reset inputs. OK checks the new profile against
 * every listed name and appends it to the store. Only after the store accepts it is the name added
 * at the end of the page's list, keeping entry i as record i.
 */
#include "dataconn/Ui_set_netpopform.h"

#include "dataconn/ProfileStore.h"
#include "dataconn/Ui_set_netsub.h"

#include <QListWidget>

TSet_netpopform::TSet_netpopform(TSet_netsub& page, QWidget* parent)
    : ProfileDialogBase(page,
                        {"SETNETADD.BKIMAGE", "SETNETADD.TITLEIMAGE", "SETNETADD.CHECK_ASK", "SETNETADD.CHECK_SAVE",
                         "SETNETADD.BTOK", "SETNETADD.BTCANCEL"},
                        parent)
{
    setObjectName(QStringLiteral("TSet_netpopform"));
}

void TSet_netpopform::showEvent(QShowEvent* event)
{
    // Reset before the base's showEvent, so a reopened dialog shows nothing of the profile entered
    // last time.
    resetInputs();
    ProfileDialogBase::showEvent(event);
}

void TSet_netpopform::OkButtonClick()
{
    const ProfileInput in = input();
    QStringList names;
    for (int i = 0; i < page_.ListBoxFileName->count(); ++i)
        names << page_.ListBoxFileName->item(i)->text();
    if (!passes(in, names))
        return;
    const DialProfile profile = makeDialProfile(in, ProfileDialog::Add);
    if (const ProfileResult appended = page_.store().appendProfile(profile); appended != ProfileResult::Ok) {
        showFailure(appended);
        return;
    }
    page_.ListBoxFileName->addItem(in.name);
    accept();
}
