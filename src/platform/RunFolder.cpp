#include "platform/RunFolder.h"

#include <QDir>
#include <QFileInfo>

namespace RunFolder {

QString executableFolder()
{
    // Works before any application object exists.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

bool enter()
{
    return QDir::setCurrent(executableFolder());
}

} // namespace RunFolder
