// What the port list says of each entry, and the advice for a node the user may not open.
#include "link/CommErrorTable.h"
#include "link/PortDescription.h"
#include "link/PortMap.h"
#include "link/TtyPort.h"

#include "PtyPair.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real pseudo-terminal slave stands for a present node, and the test's own temporary directory
// holds two symlinks: one to that slave and one to a node that does not exist.
TEST(PortDescription, PresentMissingLinkedAndNetwork)
{
    PtyPair pty;
    QTemporaryDir dir;
    const QString byId = dir.filePath("usb-FTDI_FT232R_USB_UART_A9XYZ-if00-port0");
    // The link points at the live pty slave, so describePort must follow it and show the node it
    // resolves to after an arrow.
    ASSERT_TRUE(QFile::link(pty.slavePath(), byId));
    const QString dangling = dir.filePath("usb-Prolific-unplugged");
    // The target of this link does not exist, so the entry reads as absent and its summary shows
    // no arrow.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/captiondesk-unplugged"), dangling));

    struct Case
    {
        QString path;
        bool present;
        bool network;
        QString summary;
    };
    const Case cases[] = {
        {pty.slavePath(), true, false, pty.slavePath() + QStringLiteral("（伪终端）  已接入")},
        {QStringLiteral("/dev/captiondesk-missing"), false, false, QStringLiteral("/dev/captiondesk-missing  未接入")},
        // A stable by-id name shows the node it stands for today.
        {byId, true, false, byId + QStringLiteral(" → ") + pty.slavePath() + QStringLiteral("（伪终端）  已接入")},
        {dangling, false, false, dangling + QStringLiteral("  未接入")},
        {QStringLiteral("rfc2217://127.0.0.1:4001"), false, true,
         QStringLiteral("rfc2217://127.0.0.1:4001（网络串口，RFC 2217）")},
        {QStringLiteral("tcp://127.0.0.1:4002"), false, true, QStringLiteral("tcp://127.0.0.1:4002（网络串口，原始 TCP）")},
    };
    for (const Case& c : cases) {
        // The port number is passed through unchanged to com in every case, and path keeps the
        // text as given, link or not.
        const PortDescription d = describePort(2, c.path);
        EXPECT_EQ(d.com, 2);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.present, c.present) << c.path.toStdString();
        EXPECT_EQ(d.network, c.network) << c.path.toStdString();
        // The summary is the path, then an arrow and the resolved node for links, then a kind tag
        // in full-width parentheses, then two spaces and the presence word; the network forms end
        // at their tag, with no presence word.
        EXPECT_EQ(d.summary(), c.summary);
    }
}

TEST(PortDescription, EveryEntryOfTheMapAfresh)
{
    // From the assertions below, a fresh PortMap has 12 entries, with entry 1 at /dev/ttyUSB0 and
    // entry 12 at /dev/ttyS3.
    PortMap ports;
    QTemporaryDir dir;
    const QString later = dir.filePath("ttyUSB-later");
    ports.set(4, later);
    // Entry 4 is at index 3 because the list is in port order from 1; nothing exists at the path
    // yet.
    EXPECT_FALSE(describePorts(ports)[3].present);
    // An adapter plugged in after the list was first read is there at the next reading.
    QFile node(later);
    // An ordinary empty file at the path is enough to count as present, and the second
    // describePorts call sees it, so each call looks at the filesystem again.
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    const QList<PortDescription> list = describePorts(ports);
    ASSERT_EQ(list.size(), 12);
    EXPECT_TRUE(list[3].present);
    EXPECT_EQ(list[0].path, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(list[11].com, 12);
    EXPECT_EQ(list[11].path, QStringLiteral("/dev/ttyS3"));
}

// A sysfs of the test's own, laid out as the kernel lays out a USB adapter (ttyUSB: two levels
// below the USB device), a USB modem (ttyACM: one level) and a built-in port (no USB at all).
TEST(PortDescription, UsbProductNameFromSysfs)
{
    QTemporaryDir sys;
    // An ASSERT inside a lambda returns only from the lambda, so a failed step here marks the test
    // failed but the test body keeps running.
    const auto make = [&](const QString& relative) { ASSERT_TRUE(QDir(sys.path()).mkpath(relative)); };
    const auto write = [&](const QString& relative, const QByteArray& text) {
        QFile f(sys.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const auto link = [&](const QString& target, const QString& relative) {
        ASSERT_TRUE(QFile::link(sys.filePath(target), sys.filePath(relative)));
    };
    make("devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB0");
    write("devices/pci0000:00/usb1/1-2/product", "FT232R USB UART\n");
    make("devices/pci0000:00/usb1/1-3/1-3:1.0");
    write("devices/pci0000:00/usb1/1-3/product", "USB-RS485 Converter\n");
    make("devices/platform/serial8250/tty/ttyS0");
    make("class/tty/ttyUSB0");
    make("class/tty/ttyACM0");
    make("class/tty/ttyS0");
    // The ttyUSB device link points at the interface's own ttyUSB0 child, so the product file lies
    // two levels up, at 1-2.
    link("devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB0", "class/tty/ttyUSB0/device");
    // The ttyACM device link points at the interface itself, so the product is one level up; the
    // trailing newline is dropped from the result.
    link("devices/pci0000:00/usb1/1-3/1-3:1.0", "class/tty/ttyACM0/device");
    link("devices/platform/serial8250", "class/tty/ttyS0/device");

    EXPECT_EQ(usbProductName("ttyUSB0", sys.path()), QStringLiteral("FT232R USB UART"));
    EXPECT_EQ(usbProductName("ttyACM0", sys.path()), QStringLiteral("USB-RS485 Converter"));
    EXPECT_EQ(usbProductName("ttyS0", sys.path()), QString());
    // A node with no class/tty entry gives an empty name, as does a name with a path part, which
    // is refused and not resolved outside class/tty.
    EXPECT_EQ(usbProductName("ttyUSB9", sys.path()), QString());
    EXPECT_EQ(usbProductName("../ttyUSB0", sys.path()), QString());

    // Built-in ports: the kernel's nodes exist either way; its type 0 says no UART is there.
    make("class/tty/ttyS1");
    write("class/tty/ttyS0/type", "4\n");
    // Both nodes exist as plain files under dev, so only the sysfs type decides presence: 4 keeps
    // ttyS0 present, 0 marks ttyS1 absent.
    write("class/tty/ttyS1/type", "0\n");
    QTemporaryDir dev;
    for (const char* node : {"ttyS0", "ttyS1"}) {
        QFile f(dev.filePath(QLatin1String(node)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The third argument is the sysfs root, here the test's own tree.
    const PortDescription uart = describePort(9, dev.filePath("ttyS0"), sys.path());
    EXPECT_TRUE(uart.present);
    EXPECT_EQ(uart.summary(), dev.filePath("ttyS0") + QStringLiteral("  已接入"));
    const PortDescription none = describePort(10, dev.filePath("ttyS1"), sys.path());
    EXPECT_FALSE(none.present);
    // The zero type both clears present and adds the no-hardware tag before the presence word.
    EXPECT_EQ(none.summary(), dev.filePath("ttyS1") + QStringLiteral("（没有串口硬件）  未接入"));
}

struct PermissionCase
{
    const char* name;
    // The detail field, when it is null, means the expected detail is the effective user's login
    // name; the test created the file, so that user owns it.
    const char* group; // nullptr: leave the file's group as it is (root's)
    mode_t mode;
    int code;
    const char* detail; // nullptr: the file's owner
};

class PermissionAdvice : public ::testing::TestWithParam<PermissionCase>
{
};

TEST_P(PermissionAdvice, NamesTheGroupThatWouldHelp)
{
    const PermissionCase& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath("ttyUSB0");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QByteArray native = path.toLocal8Bit();
    if (c.group) {
        // The case is skipped, not failed, when the group is unknown on this system or chown is
        // refused, for example when the user is not a member.
        const group* g = ::getgrnam(c.group);
        if (!g || ::chown(native.constData(), uid_t(-1), g->gr_gid) != 0)
            GTEST_SKIP() << "cannot give the file to group " << c.group;
    } else if (::chown(native.constData(), uid_t(-1), 0) != 0) {
        GTEST_SKIP() << "cannot give the file to group root";
    }
    ASSERT_EQ(::chmod(native.constData(), c.mode), 0);
    QStringList details;
    // permissionErrorCode returns the error code and fills details with the one name the advice
    // should show.
    EXPECT_EQ(TtyPort::permissionErrorCode(path, &details), c.code);
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(details, QStringList{c.detail ? QString::fromLatin1(c.detail) : QString::fromLocal8Bit(me->pw_name)});
}

// A group with read and write (0660) gives AccessDenied naming that group; a group that may only
// read, or the root group, gives AccessDeniedOwnerOnly naming the owner. The last argument names
// each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionAdvice,
    ::testing::Values(PermissionCase{"Debian", "dialout", 0660, CommError::AccessDenied, "dialout"},
                      PermissionCase{"Uucp", "uucp", 0660, CommError::AccessDenied, "uucp"},
                      PermissionCase{"GroupMayOnlyRead", "dialout", 0640, CommError::AccessDeniedOwnerOnly, nullptr},
                      PermissionCase{"GroupRoot", nullptr, 0660, CommError::AccessDeniedOwnerOnly, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PermissionAdviceMissing, NodeThatCannotBeLookedAtGetsDialout)
{
    QStringList details;
    // A path that cannot be looked at at all falls back to AccessDenied with dialout as the
    // advice.
    EXPECT_EQ(TtyPort::permissionErrorCode(QStringLiteral("/dev/captiondesk-missing"), &details),
              CommError::AccessDenied);
    EXPECT_EQ(details, QStringList{QStringLiteral("dialout")});
}

} // namespace
