// Stands in for ModemManager on a private session bus: owns its service
// name and answers GetManagedObjects on its object manager as ModemManager
// does, with one modem holding the ports named on the command line.
//
//   fake-modemmanager [--garbage] PORT...
//
// --garbage answers with a string instead of the object list. Prints
// "ready" once the name is owned; runs until killed.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMap>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

// One entry of the modem's port list: a name and a numeric kind, sent on D-Bus as a two-field
// structure.
struct PortEntry {
    QString name;
    uint kind = 0;
};
// These metatype declarations let PortEntry and the nested maps travel inside a QVariant in the
// reply.
Q_DECLARE_METATYPE(PortEntry)
using PortList = QList<PortEntry>;
using InterfaceMap = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceMap>;
Q_DECLARE_METATYPE(InterfaceMap)
Q_DECLARE_METATYPE(ManagedObjects)

QDBusArgument& operator<<(QDBusArgument& out, const PortEntry& port)
{
    // The fields are written in the same order operator>> reads them: name first, then kind.
    out.beginStructure();
    out << port.name << port.kind;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, PortEntry& port)
{
    in.beginStructure();
    in >> port.name >> port.kind;
    in.endStructure();
    return in;
}

namespace {

// Serves the object manager path. Every message sent under that path reaches handleMessage.
class ObjectManager : public QDBusVirtualObject {
public:
    ObjectManager(QStringList ports, bool garbage) : ports_(std::move(ports)), garbage_(garbage) {}

    // Returns no introspection data. Callers have to know the method's name.
    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Anything but GetManagedObjects is left unhandled, whatever the interface.
        if (message.member() != QLatin1String("GetManagedObjects"))
            return false;
        QDBusMessage reply = message.createReply();
        if (garbage_) {
            // Answers with a plain string instead of the object list, so the client's type check
            // can be exercised.
            reply << QStringLiteral("not an object list");
        } else {
            PortList ports;
            for (const QString& name : ports_)
                ports.append({name, name.startsWith(QLatin1String("tty")) ? 3u : 6u});
            QVariantMap modem;
            modem.insert(QStringLiteral("Device"), QStringLiteral("/sys/devices/pci0000:00/usb1/1-2"));
            // value(0) gives an empty string when no ports were passed.
            modem.insert(QStringLiteral("PrimaryPort"), ports_.value(0));
            modem.insert(QStringLiteral("Ports"), QVariant::fromValue(ports));
            InterfaceMap interfaces;
            interfaces.insert(QStringLiteral("org.freedesktop.ModemManager1.Modem"), modem);
            // The Simple interface sits on the same object path as the Modem interface, so the
            // reply still lists one modem.
            interfaces.insert(QStringLiteral("org.freedesktop.ModemManager1.Modem.Simple"), QVariantMap());
            ManagedObjects objects;
            objects.insert(QDBusObjectPath(QStringLiteral("/org/freedesktop/ModemManager1/Modem/0")), interfaces);
            reply << QVariant::fromValue(objects);
        }
        connection.send(reply);
        return true;
    }

private:
    QStringList ports_;
    bool garbage_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The types must be registered before any reply is marshalled.
    qDBusRegisterMetaType<PortEntry>();
    qDBusRegisterMetaType<PortList>();
    qDBusRegisterMetaType<InterfaceMap>();
    qDBusRegisterMetaType<ManagedObjects>();
    QStringList ports = app.arguments().mid(1);
    // The flag can appear anywhere among the arguments. Every other argument is taken as a port
    // name.
    const bool garbage = ports.removeAll(QStringLiteral("--garbage")) > 0;

    QDBusConnection bus = QDBusConnection::sessionBus();
    ObjectManager manager(ports, garbage);
    // The object is registered before the service name is claimed, so it is in place by the time
    // clients can see the name. "ready" is printed only after both succeed.
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ModemManager1"), &manager)
        || !bus.registerService(QStringLiteral("org.freedesktop.ModemManager1"))) {
        std::fprintf(stderr, "fake-modemmanager: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
