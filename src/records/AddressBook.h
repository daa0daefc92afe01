#pragma once

#include "link/Addressing.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProgramDirs;
class Prompter;

// One known device: its address as the book shows it, a free description (the room it sits in)
// and whether it is in the queue.
struct AddressRecord
{
    QString address;
    QString description;
    bool checked = false;
    // The two lines as data.txt held them: a record written back unchanged keeps its bytes, even
    // those code page 936 cannot read. Empty for a record the program made.
    QByteArray addressAsRead = {};
    QByteArray descriptionAsRead = {};

    // What the operator sees and the queue uses; not how the file spelled it.
    bool operator==(const AddressRecord& other) const
    {
        return address == other.address && description == other.description && checked == other.checked;
    }
};

// The panel title's forms: at start-up, after an add or a deletion, after a change.
enum class BookTitle { Loaded, Added, Changed };
QString addressBookTitle(BookTitle form, int count);

// The operator's list of device addresses, in the order of its file, its check marks and the queue.
//
// Addresses are compared as numbers: "5" and "05" name one device. The panel stores what it adds
// in plain decimal ("05" becomes "5"); a record read from an old file keeps its text as written,
// even one that names no device ("-1", "1.5"), so that nothing is lost. Such a record is shown and
// can be changed or deleted; queue addressing refuses it while it is checked.
class AddressBook
{
public:
    // "data.txt" in the program folder, "Lv1Checked.TXT" in savefiles.
    static const QString kAddressFile;
    static const QString kCheckFile;

    const QList<AddressRecord>& records() const { return m_records; }
    int size() const { return int(m_records.size()); }
    const AddressRecord& at(int row) const { return m_records.at(row); }

    void append(const AddressRecord& record) { m_records.append(record); }
    // The address and description of a row; its check mark stays.
    void update(int row, const QString& address, const QString& description);
    void remove(int row) { m_records.removeAt(row); }
    void setChecked(int row, bool checked) { m_records[row].checked = checked; }

    // The records with their check marks for the queue, a device address in plain decimal.
    QList<AddressEntry> queueEntries() const;
    // The first row whose address names the same device as `address`, skipping `exceptRow`.
    std::optional<int> findDuplicate(const QString& address, int exceptRow = -1) const;

    // data.txt: the address line and the description line of every record, each with CR LF.
    QString addressFileText() const;
    // The same as the file stores it: a line that still says what was read keeps the bytes read.
    QByteArray addressFileBytes() const;
    // Lv1Checked.TXT: "1" or "0" per record, nothing between them and no line end.
    QString checkMarks() const;
    // From data.txt's lines: two a record. An odd last line is a record with an empty description;
    // empty pairs at the end of the file (blank lines an editor left) are no records.
    static AddressBook fromAddressFile(const QStringList& lines);
    // The same from the file's bytes, each record keeping the bytes of its two lines.
    static AddressBook fromAddressFile(const QList<QByteArray>& lines);
    // Ticks row i when character i of `marks` is "1"; a missing character clears the mark.
    void applyCheckMarks(const QString& marks);

    // The book from the program folder, with its marks; nothing when data.txt does not exist.
    static std::optional<AddressBook> load(const ProgramDirs& dirs);
    // Each replaces its file whole; false with the reason when it cannot.
    bool saveAddressFile(const ProgramDirs& dirs, QString* error = nullptr) const;
    bool saveCheckMarks(const ProgramDirs& dirs, QString* error = nullptr) const;

private:
    QList<AddressRecord> m_records;
};

// The address as the book stores it (plain decimal, 0..254), or the message that refuses it:
// "地址码必须是数字", "地址码不能大于254", or for a negative or fractional number
// "地址码必须为0-254的整数".
struct BookAddress
{
    QString address;
    QString message;
    bool ok() const { return message.isEmpty(); }
};
BookAddress checkBookAddress(const QString& text);

// The description as an add keeps it (more than 33 characters are cut to 30) and as a change
// keeps it (more than 60 are cut to 60).
QString descriptionForAdd(const QString& text);
QString descriptionForChange(const QString& text);

// Whether `address` is in the book already, other than the selected row when changing. At the
// first duplicate the operator is told and its row returned, for the panel to select.
std::optional<int> PD_ADD(const AddressBook& book, const QString& address, bool change, int selectedRow,
                          Prompter& prompter);
