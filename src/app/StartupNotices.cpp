/*
 * Builds the texts shown once at start-up: the damaged settings files kept aside, listed by file
 * name, and a PC store the library reported damaged. Each text is empty when there is nothing to
 * tell.
 */
#include "app/StartupNotices.h"

#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "platform/RecordFile.h"

#include <QFileInfo>
#include <QStringList>

QString damagedSettingsNotice()
{
    const QStringList kept = RecordFile::takeKeptAside();
    if (kept.isEmpty())
        return {};
    QStringList names;
    for (const QString& path : kept)
        names << QFileInfo(path).fileName();
    return langText("PUB_MSG_STR_SettingsDamaged") + names.join(QLatin1Char('\n'));
}

QString pcStoreNotice()
{
    MecPcStoreState state;
    if (MEC_GetPcStoreState(&state) != mec::Ok || state.code != mec::PcStoreDamaged)
        return {};
    QString text = langText("PUB_MSG_STR_PcStoreRefused").arg(QString::fromLocal8Bit(state.path));
    // The reason line is added only when the library wrote some text into its buffer.
    if (state.reason[0] != '\0')
        text += QStringLiteral("\n(%1)").arg(QString::fromUtf8(state.reason));
    return text;
}
