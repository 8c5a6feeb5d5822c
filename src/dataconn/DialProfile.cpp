#include "dataconn/DialProfile.h"

#include "platform/RecordText.h"

#include <QtEndian>

#include <cstring>

QString profileText(const char* field, std::size_t width)
{
    return QString::fromUtf8(field, static_cast<qsizetype>(strnlen(field, width)));
}

void setProfileText(char* field, std::size_t width, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    copyRecordText(field, width, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool sameProfileName(const DialProfile& a, const DialProfile& b)
{
    const std::size_t n = strnlen(a.Name, sizeof a.Name);
    return n == strnlen(b.Name, sizeof b.Name) && std::memcmp(a.Name, b.Name, n) == 0;
}

std::int32_t ndisDefaultMark(const NdisProfile& profile)
{
    return qFromLittleEndian<std::int32_t>(profile.defaultMark);
}

void setNdisDefaultMark(NdisProfile& profile, std::int32_t mark)
{
    qToLittleEndian(mark, profile.defaultMark);
}
