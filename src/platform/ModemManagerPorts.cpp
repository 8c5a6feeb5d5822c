#include "platform/ModemManagerPorts.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QVariantMap>

namespace ModemManagerPorts {

namespace {

// "Ports" is a(su): the port's kernel name and its kind.
QStringList readPorts(const QVariant& value)
{
    QStringList ports;
    if (!value.canConvert<QDBusArgument>())
        return ports;
    const QDBusArgument list = value.value<QDBusArgument>();
    if (list.currentSignature() != QLatin1String("a(su)"))
        return ports;
    list.beginArray();
    while (!list.atEnd()) {
        QString name;
        uint kind = 0;
        list.beginStructure();
        list >> name >> kind;
        list.endStructure();
        if (ports.size() < MaxPortsPerModem)
            ports << name;
    }
    list.endArray();
    return ports;
}

// a{sa{sv}}: the interfaces of one object and their properties.
void readObject(const QDBusArgument& interfaces, const QString& objectPath, Answer& answer)
{
    interfaces.beginMap();
    while (!interfaces.atEnd()) {
        QString name;
        QVariantMap properties;
        interfaces.beginMapEntry();
        interfaces >> name >> properties;
        interfaces.endMapEntry();
        if (name != QLatin1String(ModemInterface) || answer.modems.size() >= MaxModems)
            continue;
        Modem modem;
        modem.objectPath = objectPath;
        modem.device = properties.value(QStringLiteral("Device")).toString();
        modem.ports = readPorts(properties.value(QStringLiteral("Ports")));
        const QString primary = properties.value(QStringLiteral("PrimaryPort")).toString();
        if (!primary.isEmpty() && !modem.ports.contains(primary))
            modem.ports << primary;
        answer.modems.push_back(modem);
    }
    interfaces.endMap();
}

} // namespace

const Modem* Answer::holding(const QString& port) const
{
    // A link such as /dev/serial/by-id/... is the port it leads to.
    const QString target = QFileInfo(port).canonicalFilePath();
    const QString name = QFileInfo(target.isEmpty() ? port : target).fileName();
    for (const Modem& modem : modems) {
        if (modem.ports.contains(name))
            return &modem;
    }
    return nullptr;
}

Answer query(const QDBusConnection& bus, int timeoutMs)
{
    Answer answer;
    if (!bus.isConnected())
        return answer;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(ManagerPath),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    // Asking must not start a stopped ModemManager through bus activation.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            && reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")) {
            answer.error = reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        }
        return answer;
    }
    answer.running = true;
    if (reply.arguments().size() != 1 || !reply.arguments().front().canConvert<QDBusArgument>()) {
        answer.error = QStringLiteral("GetManagedObjects gave no object list");
        return answer;
    }
    const QDBusArgument objects = reply.arguments().front().value<QDBusArgument>();
    if (objects.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) {
        answer.error = QStringLiteral("GetManagedObjects gave ") + objects.currentSignature();
        return answer;
    }
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        objects.beginMapEntry();
        objects >> path;
        readObject(objects, path.path(), answer);
        objects.endMapEntry();
    }
    objects.endMap();
    return answer;
}

} // namespace ModemManagerPorts
