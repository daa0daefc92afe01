// The address book: its two files, the duplicate check by number, the entry checks of add and
// change, and what the queue gets from it.
#include "records/AddressBook.h"

#include "common/ProgramDirs.h"
#include "FileBytes.h"
#include "RecordingPrompter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Records are appended in list order, so an index in the tests is the position in the initializer
// list.
AddressBook bookOf(std::initializer_list<AddressRecord> records)
{
    AddressBook book;
    for (const AddressRecord& r : records)
        book.append(r);
    return book;
}

TEST(AddressBookFiles, TwoLinesARecordAndOneMarkARecord)
{
    // Each record is written as address, description and check flag; a record given with no flag
    // is taken as unchecked in these tests.
    AddressBook book = bookOf({{"3", "三楼", false}, {"12", "", true}, {"45", "x", true}, {"200", "y", false}});
    // Each record takes two CRLF-ended lines, address then description, and an empty description
    // still takes its line; an empty book writes nothing.
    EXPECT_EQ(book.addressFileText(), QString::fromUtf8("3\r\n三楼\r\n12\r\n\r\n45\r\nx\r\n200\r\ny\r\n"));
    // The marks hold one character per record, in order, 1 for checked; after remove(0) the rest
    // move up.
    EXPECT_EQ(book.checkMarks(), "0110");
    book.remove(0);
    EXPECT_EQ(book.checkMarks(), "110");
    EXPECT_EQ(AddressBook().addressFileText(), "");
    EXPECT_EQ(AddressBook().checkMarks(), "");
}

TEST(AddressBookFiles, ReadingKeepsEveryRecord)
{
    const struct
    {
        QStringList lines;
        QList<AddressRecord> expected;
    } cases[] = {
        {{"3", "a", "12", "b"}, {{"3", "a"}, {"12", "b"}}},
        // An odd last line is an address without a description.
        {{"3", "a", "12"}, {{"3", "a"}, {"12", ""}}},
        // Blank lines an editor left at the end are no record; an empty description in between is kept.
        {{"3", "", "12", "b", "", ""}, {{"3", ""}, {"12", "b"}}},
        {{"3", "a", ""}, {{"3", "a"}}},
        // Texts that name no device stay as written.
        {{"-1", "minus", "1.5", "half", "abc", ""}, {{"-1", "minus"}, {"1.5", "half"}, {"abc", ""}}},
        {{}, {}},
    };
    // Lines are read in pairs, address then description; the later cases show which trailing blank
    // lines are dropped and which kept.
    for (const auto& c : cases)
        EXPECT_EQ(AddressBook::fromAddressFile(c.lines).records(), c.expected) << c.lines.join('|').toStdString();
}

TEST(AddressBookFiles, MarksFromAShortOrLongString)
{
    AddressBook book = bookOf({{"1", ""}, {"2", ""}, {"3", ""}});
    // Characters other than 1 clear a mark, characters past the last record are ignored, and here
    // the record the short string does not reach comes out unchecked.
    book.applyCheckMarks("01");
    EXPECT_EQ(book.checkMarks(), "010");
    book.applyCheckMarks("1x1111");
    EXPECT_EQ(book.checkMarks(), "101");
}

TEST(AddressBookFiles, SavedInCodePage936AndLoadedBack)
{
    QTemporaryDir home;
    // ProgramDirs is rooted at the temporary home, so the book lives in data.txt and the marks in
    // savefiles/Lv1Checked.TXT under it.
    const ProgramDirs dirs(home.path());
    EXPECT_FALSE(AddressBook::load(dirs)); // no data.txt: nothing to load
    const AddressBook book = bookOf({{"3", "三楼", true}, {"12", "K", false}});
    ASSERT_TRUE(book.saveAddressFile(dirs));
    ASSERT_TRUE(book.saveCheckMarks(dirs));
    // The description is saved in its code page 936 bytes, not in UTF-8.
    EXPECT_EQ(readFileBytes(home.filePath("data.txt")), QByteArray("3\r\n\xC8\xFD\xC2\xA5\r\n12\r\nK\r\n"));
    EXPECT_EQ(readFileBytes(home.filePath("savefiles/Lv1Checked.TXT")), "10");
    const std::optional<AddressBook> loaded = AddressBook::load(dirs);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->records(), book.records());
}

// A save after one change writes every other line back as the file held it: bytes code page 936
// cannot read stay, and so does a spelling the program would not write ("05").
TEST(AddressBookFiles, LinesNobodyChangedKeepTheirBytes)
{
    QTemporaryDir home;
    const ProgramDirs dirs(home.path());
    // The file holds an address written as 05 and descriptions with bytes that code page 936
    // cannot decode.
    const QByteArray original = "05\r\nbad\x81\r\n7\r\n\xd6\xd0\x81\xce\xc4\r\n9\r\nnine\r\n";
    ASSERT_TRUE(writeFileBytes(home.filePath("data.txt"), original));
    std::optional<AddressBook> book = AddressBook::load(dirs);
    ASSERT_TRUE(book);
    ASSERT_EQ(book->size(), 3);
    // A byte that cannot be decoded reads as U+FFFD in memory, while the file's own bytes are kept
    // for saving.
    EXPECT_EQ(book->at(0).description, QStringLiteral("bad\uFFFD"));

    // Nothing changed: the very same file.
    ASSERT_TRUE(book->saveAddressFile(dirs));
    // A save with no change writes the bytes it read, not a re-encoding of the decoded text.
    EXPECT_EQ(readFileBytes(home.filePath("data.txt")), original);

    const struct
    {
        const char* what;
        std::function<void(AddressBook&)> change;
        QByteArray expected;
    } cases[] = {
        {"the last address", [](AddressBook& b) { b.update(2, "10", "nine"); },
         "05\r\nbad\x81\r\n7\r\n\xd6\xd0\x81\xce\xc4\r\n10\r\nnine\r\n"},
        {"an address beside an unreadable description", [](AddressBook& b) { b.update(0, "6", b.at(0).description); },
         "6\r\nbad\x81\r\n7\r\n\xd6\xd0\x81\xce\xc4\r\n9\r\nnine\r\n"},
        {"a description", [](AddressBook& b) { b.update(1, "7", QStringLiteral("七楼")); },
         "05\r\nbad\x81\r\n7\r\n\xC6\xDF\xC2\xA5\r\n9\r\nnine\r\n"},
        {"a record added", [](AddressBook& b) { b.append({"12", "K"}); },
         original + "12\r\nK\r\n"},
        {"a record deleted", [](AddressBook& b) { b.remove(1); }, "05\r\nbad\x81\r\n9\r\nnine\r\n"},
    };
    // Each case reloads the original file, so the changes do not build on one another. Only lines
    // whose text changed are rewritten: putting back the same description keeps its raw bytes, an
    // append adds two lines at the end, and a removal drops both lines of that record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileBytes(home.filePath("data.txt"), original));
        // Dereferencing is sound here because data.txt was written on the line before.
        AddressBook changed = *AddressBook::load(dirs);
        c.change(changed);
        ASSERT_TRUE(changed.saveAddressFile(dirs));
        EXPECT_EQ(readFileBytes(home.filePath("data.txt")), c.expected);
    }
}

TEST(AddressBookFiles, MarksWithoutTheirFileAreClear)
{
    QTemporaryDir home;
    const ProgramDirs dirs(home.path());
    ASSERT_TRUE(writeFileBytes(home.filePath("data.txt"), "7\r\nseven\r\n9"));
    const std::optional<AddressBook> loaded = AddressBook::load(dirs);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->records(), (QList<AddressRecord>{{"7", "seven", false}, {"9", "", false}}));
}

TEST(AddressBookDuplicates, SameNumberIsSameDevice)
{
    const AddressBook book = bookOf({{"5", ""}, {"12", ""}, {"abc", ""}, {"-1", ""}});
    EXPECT_EQ(book.findDuplicate("5"), 0);
    // Texts that read as numbers match by value, so 05, a spaced 5 and 12.0 find the rows of 5 and
    // 12.
    EXPECT_EQ(book.findDuplicate("05"), 0);
    EXPECT_EQ(book.findDuplicate(" 5 "), 0);
    EXPECT_EQ(book.findDuplicate("12.0"), 1);
    EXPECT_EQ(book.findDuplicate("abc"), 2); // texts that name no device compare as texts
    EXPECT_EQ(book.findDuplicate("-1"), 3);
    EXPECT_FALSE(book.findDuplicate("7"));
    EXPECT_FALSE(book.findDuplicate("5", 0)); // the row being changed is not its own duplicate
    // -01 does not match -1: texts that name no device compare as texts.
    EXPECT_FALSE(book.findDuplicate("-01"));
}

TEST(AddressBookDuplicates, PD_ADDTellsTheOperatorAndNamesTheRow)
{
    const AddressBook book = bookOf({{"7", ""}, {"9", ""}});
    RecordingPrompter prompter;
    // PD_ADD returns the row of the duplicate and shows the message; in change mode the row being
    // changed is left out, so only the first and third calls produce a message.
    EXPECT_EQ(PD_ADD(book, "7", false, -1, prompter), 0);
    EXPECT_FALSE(PD_ADD(book, "7", true, 0, prompter)); // changing row 7 to 7
    EXPECT_EQ(PD_ADD(book, "9", true, 0, prompter), 1);  // changing row 7 to 9
    ASSERT_EQ(prompter.messages.size(), 2);
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8("地址码已存在，不能重复！"));
    // The message is a plain OK box with no title.
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::Ok);
    EXPECT_TRUE(prompter.messages[0].title.isEmpty());
}

TEST(AddressBookQueue, DeviceAddressesInPlainDecimal)
{
    const AddressBook book = bookOf({{"05", "", true}, {"200", "", false}, {"-1", "", true}});
    const QList<AddressEntry> entries = book.queueEntries();
    ASSERT_EQ(entries.size(), 3);
    // The queue shows 05 as 5, and -1 stays as written.
    EXPECT_EQ(entries[0].text, "5");
    EXPECT_TRUE(entries[0].checked);
    EXPECT_EQ(entries[1].text, "200");
    EXPECT_FALSE(entries[1].checked);
    EXPECT_EQ(entries[2].text, "-1");
    // The queue refuses the checked entry that names no device rather than shift every address.
    RecordingPrompter prompter;
    EXPECT_FALSE(ResolveAddress(AddressMode::Queue, "0", entries, prompter));
    ASSERT_EQ(prompter.messages.size(), 1);
    EXPECT_TRUE(prompter.messages[0].text.contains("“-1”"));
    // Each address of the queue string takes three digits: 5 becomes 005 and 45 becomes 045,
    // giving 005045.
    EXPECT_EQ(BuildQueueString(bookOf({{"05", "", true}, {"45", "", true}}).queueEntries()), "005045");
}

TEST(AddressBookEntry, AddressChecks)
{
    const struct
    {
        const char* text;
        const char* stored;
        const char* message;
    } cases[] = {
        {"7", "7", ""},       {"05", "5", ""},    {" 12", "12", ""},  {"254", "254", ""},
        {"0", "0", ""},       {"12.0", "12", ""}, {"+3", "3", ""},
        {"255", "", "地址码不能大于254"},          {"999", "", "地址码不能大于254"},
        {"254.5", "", "地址码不能大于254"},        {"abc", "", "地址码必须是数字"},
        {"", "", "地址码必须是数字"},              {"1e2", "", "地址码必须是数字"},
        {"-1", "", "地址码必须为0-254的整数"},     {"1.5", "", "地址码必须为0-254的整数"},
    };
    for (const auto& c : cases) {
        // Text that is not a number is rejected first, then any value over 254, fractions included
        // (254.5), then negative or fractional values; an empty message means accepted, and the
        // stored form is the plain integer.
        const BookAddress a = checkBookAddress(QString::fromUtf8(c.text));
        EXPECT_EQ(a.address.toStdString(), c.stored) << c.text;
        EXPECT_EQ(a.message.toStdString(), c.message) << c.text;
    }
}

TEST(AddressBookEntry, DescriptionsAreCut)
{
    const QString s33(33, QChar(u'房'));
    EXPECT_EQ(descriptionForAdd(s33), s33);
    // For an add, 33 characters are kept whole, but 34 are cut to 30; for a change, up to 60 are
    // kept and longer text is cut to 60.
    EXPECT_EQ(descriptionForAdd(s33 + "x"), QString(30, QChar(u'房')));
    const QString s60(60, QChar(u'a'));
    EXPECT_EQ(descriptionForChange(s60), s60);
    EXPECT_EQ(descriptionForChange(s60 + "b"), s60);
}

TEST(AddressBookTitle, ThreeForms)
{
    // The three titles differ only in their wording around the record count passed in.
    EXPECT_EQ(addressBookTitle(BookTitle::Loaded, 4), QString::fromUtf8("设备地址队列 -- 共有4条设备地址记录"));
    EXPECT_EQ(addressBookTitle(BookTitle::Added, 5), QString::fromUtf8("设备地址队列 -- 共有5条记录"));
    EXPECT_EQ(addressBookTitle(BookTitle::Changed, 5), QString::fromUtf8("共有5条记录"));
}

} // namespace
