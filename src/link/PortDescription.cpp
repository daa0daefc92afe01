#include "link/PortDescription.h"

#include "link/NetworkPort.h"
#include "link/PortMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A USB serial tty sits one or two levels below the USB device that names its product (the
// interface, then the usb-serial port for ttyUSB); a few more levels cover hubs' odd layouts.
constexpr int kLevelsToProduct = 5;

QString readSysfsLine(const QString& path)
{
    // A file that is missing or cannot be opened gives an empty string, which callers read as
    // "nothing known".
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readLine(256)).trimmed();
}

} // namespace

QString usbProductName(const QString& ttyName, const QString& sysRoot)
{
    // Only a bare node name is looked up: a "/" would lead outside class/tty/<name>.
    if (ttyName.isEmpty() || ttyName.contains(QLatin1Char('/')))
        return QString();
    // Resolves the "device" link to the real directory under devices; empty when the tty has no
    // such link.
    const QString device = QFileInfo(sysRoot + QStringLiteral("/class/tty/") + ttyName + QStringLiteral("/device"))
                               .canonicalFilePath();
    if (device.isEmpty())
        return QString();
    QDir dir(device);
    const QString devicesRoot = QFileInfo(sysRoot + QStringLiteral("/devices")).canonicalFilePath();
    // Tries "product" at the device directory and up to four parents, stopping early at the
    // devices root itself or when there is no parent.
    for (int level = 0; level < kLevelsToProduct; ++level) {
        const QString product = readSysfsLine(dir.filePath(QStringLiteral("product")));
        if (!product.isEmpty())
            return product;
        if (!dir.cdUp() || dir.absolutePath() == devicesRoot)
            break;
    }
    return QString();
}

PortDescription describePort(int com, const QString& path, const QString& sysRoot)
{
    PortDescription d;
    d.com = com;
    d.path = path;
    const NetworkScheme scheme = NetworkAddress::schemeOf(path);
    if (scheme != NetworkScheme::None) {
        d.network = true;
        d.rfc2217 = scheme == NetworkScheme::Rfc2217;
        return d;
    }
    const QFileInfo node(path);
    d.present = node.exists(); // a link whose adapter is unplugged dangles: not present
    if (!d.present)
        return d;
    const QString resolved = node.canonicalFilePath();
    // The target is set only when the node is reached through a link, such as a by-id name
    // resolving to /dev/ttyUSB0.
    if (!resolved.isEmpty() && resolved != QFileInfo(path).absoluteFilePath())
        d.target = resolved;
    const QString real = resolved.isEmpty() ? path : resolved;
    const QString name = QFileInfo(real).fileName();
    if (real.startsWith(QLatin1String("/dev/pts/"))) {
        d.product = QStringLiteral("伪终端");
    } else if (readSysfsLine(sysRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/type")) ==
               QLatin1String("0")) {
        // The kernel makes ttyS0..3 whether or not a UART answers there; type 0 means none did.
        d.present = false;
        d.product = QStringLiteral("没有串口硬件");
    } else {
        d.product = usbProductName(name, sysRoot);
    }
    return d;
}

QList<PortDescription> describePorts(const PortMap& ports, const QString& sysRoot)
{
    QList<PortDescription> list;
    // COM numbers run from 1, matching the port map's numbering.
    for (int com = 1; com <= PortMap::kPortCount; ++com)
        list.append(describePort(com, ports.devicePath(com), sysRoot));
    return list;
}

QString PortDescription::summary() const
{
    if (network)
        return path + (rfc2217 ? QStringLiteral("（网络串口，RFC 2217）") : QStringLiteral("（网络串口，原始 TCP）"));
    QString text = path;
    if (!target.isEmpty())
        text += QStringLiteral(" → ") + target;
    if (!product.isEmpty())
        text += QStringLiteral("（") + product + QStringLiteral("）");
    // For /dev/ttyS1 with no UART this gives "/dev/ttyS1（没有串口硬件）  未接入".
    return text + (present ? QStringLiteral("  已接入") : QStringLiteral("  未接入"));
}
