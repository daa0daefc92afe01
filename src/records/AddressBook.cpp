/*
 * Loads, edits and saves the operator's address book. data.txt is read as byte lines and turned
 * into records two lines at a time, each record keeping the bytes it was read from. Lv1Checked.TXT
 * then gives one check character per row, matched by position. Addresses are compared through a
 * key that turns any parsable device address into its plain number, so duplicate checks and queue
 * entries agree. Free functions check the operator's address and description input and report a
 * duplicate before an add or change.
 */
#include "records/AddressBook.h"

#include "common/ProgramDirs.h"
#include "common/Prompter.h"
#include "common/TextFile.h"

#include <QFileInfo>

#include <cmath>

namespace {

// What names a device: its number when the text is a device address, else the text itself.
QString addressKey(const QString& text)
{
    // Text that parseListAddress accepts becomes its number in plain decimal, so "05" and "5" give
    // one key; any other text is compared trimmed, as written.
    if (const std::optional<int> number = parseListAddress(text))
        return QString::number(*number);
    return text.trimmed();
}

} // namespace

const QString AddressBook::kAddressFile = QStringLiteral("data.txt");
const QString AddressBook::kCheckFile = QStringLiteral("Lv1Checked.TXT");

QString addressBookTitle(BookTitle form, int count)
{
    switch (form) {
    case BookTitle::Loaded: return QStringLiteral("设备地址队列 -- 共有%1条设备地址记录").arg(count);
    case BookTitle::Added: return QStringLiteral("设备地址队列 -- 共有%1条记录").arg(count);
    case BookTitle::Changed: return QStringLiteral("共有%1条记录").arg(count);
    }
    // Reached only for a value outside the three forms; gives an empty title.
    return QString();
}

void AddressBook::update(int row, const QString& address, const QString& description)
{
    // Row must be a valid index; the check mark and the bytes as read are left as they were.
    m_records[row].address = address;
    m_records[row].description = description;
}

QList<AddressEntry> AddressBook::queueEntries() const
{
    QList<AddressEntry> entries;
    for (const AddressRecord& r : m_records)
        entries.append({addressKey(r.address), r.checked});
    return entries;
}

std::optional<int> AddressBook::findDuplicate(const QString& address, int exceptRow) const
{
    const QString key = addressKey(address);
    // An exceptRow of -1 matches no row, so an add is compared against every record.
    for (int row = 0; row < size(); ++row) {
        if (row != exceptRow && addressKey(m_records[row].address) == key)
            return row;
    }
    return std::nullopt;
}

QString AddressBook::addressFileText() const
{
    QString text;
    for (const AddressRecord& r : m_records)
        text += r.address + QStringLiteral("\r\n") + r.description + QStringLiteral("\r\n");
    return text;
}

QByteArray AddressBook::addressFileBytes() const
{
    QByteArray bytes;
    for (const AddressRecord& r : m_records) {
        bytes += TextFile::keepBytes(r.address, r.addressAsRead) + "\r\n";
        bytes += TextFile::keepBytes(r.description, r.descriptionAsRead) + "\r\n";
    }
    return bytes;
}

QString AddressBook::checkMarks() const
{
    QString marks;
    for (const AddressRecord& r : m_records)
        marks += r.checked ? QLatin1Char('1') : QLatin1Char('0');
    return marks;
}

AddressBook AddressBook::fromAddressFile(const QStringList& lines)
{
    AddressBook book;
    // The index steps by two; five lines give three records, the third with an empty description.
    for (qsizetype i = 0; i < lines.size(); i += 2)
        book.m_records.append({lines.at(i), i + 1 < lines.size() ? lines.at(i + 1) : QString(), false});
    // Only blank pairs at the end are dropped; a blank pair between records stays a record.
    while (!book.m_records.isEmpty() && book.m_records.last().address.isEmpty() &&
           book.m_records.last().description.isEmpty())
        book.m_records.removeLast();
    return book;
}

AddressBook AddressBook::fromAddressFile(const QList<QByteArray>& lines)
{
    QStringList text;
    for (const QByteArray& line : lines)
        text.append(TextFile::decode(line));
    AddressBook book = fromAddressFile(text);
    for (qsizetype row = 0; row < book.m_records.size(); ++row) {
        AddressRecord& r = book.m_records[row];
        r.addressAsRead = lines.at(2 * row);
        r.descriptionAsRead = 2 * row + 1 < lines.size() ? lines.at(2 * row + 1) : QByteArray();
    }
    return book;
}

void AddressBook::applyCheckMarks(const QString& marks)
{
    for (int row = 0; row < size(); ++row)
        m_records[row].checked = row < marks.size() && marks.at(row) == QLatin1Char('1');
}

std::optional<AddressBook> AddressBook::load(const ProgramDirs& dirs)
{
    const QString path = dirs.programFile(kAddressFile);
    // A missing file gives nothing, but an existing file that cannot be read gives an empty book
    // through value_or.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    AddressBook book = fromAddressFile(TextFile::readByteLines(path).value_or(QList<QByteArray>()));
    // Marks are applied after the records exist because they match by row; without the check file
    // every row stays unchecked.
    if (const std::optional<QString> marks = TextFile::readFirstLine(dirs.saveFile(kCheckFile)))
        book.applyCheckMarks(*marks);
    return book;
}

bool AddressBook::saveAddressFile(const ProgramDirs& dirs, QString* error) const
{
    return TextFile::writeBytes(dirs.programFile(kAddressFile), addressFileBytes(), error);
}

bool AddressBook::saveCheckMarks(const ProgramDirs& dirs, QString* error) const
{
    return TextFile::write(dirs.saveFile(kCheckFile), checkMarks(), error);
}

BookAddress checkBookAddress(const QString& text)
{
    const std::optional<double> value = TextFile::parseDecimal(text);
    if (!value)
        return {QString(), QStringLiteral("地址码必须是数字")};
    // The order of checks picks the message: "300" is refused as too large, "-1" and "1.5" as not
    // integers, and 7.0 is stored as "7".
    if (*value > 254)
        return {QString(), QStringLiteral("地址码不能大于254")};
    // Neither fits the one address byte, nor the three-digit groups of the queue.
    if (*value < 0 || *value != std::floor(*value))
        return {QString(), QStringLiteral("地址码必须为0-254的整数")};
    return {QString::number(int(*value)), QString()};
}

QString descriptionForAdd(const QString& text)
{
    // Text of 34 characters is cut to 30, while text of exactly 33 is kept whole.
    return text.size() > 33 ? text.left(30) : text;
}

QString descriptionForChange(const QString& text)
{
    return text.size() > 60 ? text.left(60) : text;
}

std::optional<int> PD_ADD(const AddressBook& book, const QString& address, bool change, int selectedRow,
                          Prompter& prompter)
{
    // When changing, the selected row is skipped so a record is not reported as a duplicate of
    // itself.
    const std::optional<int> duplicate = book.findDuplicate(address, change ? selectedRow : -1);
    if (duplicate)
        prompter.inform(QStringLiteral("地址码已存在，不能重复！"));
    return duplicate;
}
