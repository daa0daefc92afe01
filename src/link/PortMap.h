#pragma once

#include <QMap>
#include <QString>

// Which device node stands behind each of the port list's COM1..COM12.
//
// Defaults: COM1..COM4 are the USB adapters /dev/ttyUSB0..3 (what most operators plug in),
// COM5..COM8 are USB modems /dev/ttyACM0..3, COM9..COM12 the built-in ports /dev/ttyS0..3.
// The operator can keep other choices in savefiles/PORTS.TXT ("COM3=/dev/ttyUSB1", one per
// line), and a run can override any entry with --port COMn=DEVICE.
class PortMap
{
public:
    static constexpr int kPortCount = 12;

    static QString defaultDevice(int com);
    // Parses "COMn=DEVICE"; returns false on anything else.
    static bool parseEntry(const QString& text, int* com, QString* device);

    void set(int com, const QString& device);
    // Reads the kept mapping; lines that do not parse are skipped, and so is a file that is no
    // small regular file.
    void loadFile(const QString& path);
    QString devicePath(int com) const;

private:
    QMap<int, QString> m_entries;
};
