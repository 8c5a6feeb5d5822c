/*
 * Lists the seven record file names kept in the working folder; the first two come from the
 * settings and volume classes, so they always match those classes.
 */
#include "config/RecordFileNames.h"

#include "config/AllConfigFile.h"
#include "config/VolumeConfig.h"

const QStringList& RecordFileNames()
{
    static const QStringList names{
        QString::fromLatin1(AllConfigFile::FileName),
        QString::fromLatin1(VolumeConfig::FileName),
        QStringLiteral("config.ran"),
        QStringLiteral("defaultcfg.ran"),
        QStringLiteral("tempconfig.ran"),
        QStringLiteral("ndisconfig.ran"),
        QStringLiteral("dftndiscfg.ran"),
    };
    return names;
}
