// The program's files under faults a hostile machine brings: special and oversized files where
// settings and memos should be, saves that cannot reach the disk, saves killed in the middle.
#include "common/ProgramDirs.h"
#include "common/SaveFailures.h"
#include "common/TextFile.h"
#include "link/PortMap.h"
#include "records/RecordFile.h"
#include "send/StaticParamFile.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// A program folder with its savefiles.
class FileFaults : public ::testing::Test
{
protected:
    FileFaults() { dirs.ensureSaveDir(); }
    ~FileFaults() override { SaveFailures::setListener(nullptr); }

    QString save(const char* name) const { return dirs.saveFile(QLatin1String(name)); }
    QStringList temporaries(const QString& folder) const
    {
        QStringList found;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden))
            if (TextFile::isSaveTemporary(name))
                found.append(name);
        return found;
    }

    QTemporaryDir home;
    ProgramDirs dirs{home.path()};
};

// What can stand where a settings or memo file should be.
enum class Obstacle { Fifo, LinkToDevZero, Folder, DanglingLink };

void place(Obstacle obstacle, const QString& path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    QFile::remove(path);
    switch (obstacle) {
    case Obstacle::Fifo: ASSERT_EQ(::mkfifo(local(path).constData(), 0644), 0); break;
    case Obstacle::LinkToDevZero: ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); break;
    case Obstacle::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
    case Obstacle::DanglingLink: ASSERT_TRUE(QFile::link(path + QStringLiteral(".gone"), path)); break;
    }
}

// Every reader of settings and memos takes a special file for a bad one: nothing is read, nothing
// hangs (a FIFO would wait for a writer for ever, /dev/zero would fill the memory).
TEST_F(FileFaults, SpecialFilesAreIgnoredByEveryReader)
{
    for (Obstacle obstacle : {Obstacle::Fifo, Obstacle::LinkToDevZero, Obstacle::Folder, Obstacle::DanglingLink}) {
        SCOPED_TRACE(int(obstacle));
        for (const char* name : {"COM.TXT", "Fszk_Gdd.TXT", "user_char_cs.txt", "PORTS.TXT"})
            place(obstacle, save(name));
        EXPECT_FALSE(dirs.savedNumber(QStringLiteral("COM.TXT")));
        EXPECT_EQ(ReadTextMemo(dirs, QStringLiteral("Fszk_Gdd")), QString());
        EXPECT_FALSE(StaticParamFile::read(save("user_char_cs.txt")));
        PortMap ports;
        ports.loadFile(save("PORTS.TXT"));
        EXPECT_EQ(ports.devicePath(1), QStringLiteral("/dev/ttyUSB0"));
        EXPECT_FALSE(TextFile::readText(save("Fszk_Gdd.TXT")));
    }
}

// Each kind of file is read up to what the program itself writes into it, and not a byte more.
TEST_F(FileFaults, EachKindIsReadUpToItsCap)
{
    const QByteArray params = "255\r\n0\r\n1\r\n32\r\n5\r\n3\r\n150\r\n20\r\n0\r\n16\r\n0";
    const struct
    {
        const char* name;
        QByteArray atCap; // the file at its cap; one more byte makes it too big
        std::function<bool()> read;
    } cases[] = {
        {"COM.TXT", "3" + QByteArray(63, ' '), [&] { return dirs.savedNumber("COM.TXT") == 3; }},
        {"Fszk_Gdd.TXT", QByteArray(4200, 'A'), [&] { return ReadTextMemo(dirs, "Fszk_Gdd").size() == 4200; }},
        {"user_char_cs.txt", params + QByteArray(1024 - params.size(), ' '),
         [&] { return StaticParamFile::read(save("user_char_cs.txt")).has_value(); }},
        {"PORTS.TXT", "COM1=/dev/ttyS7\r\n" + QByteArray(16 * 1024 - 17, '#'),
         [&] {
             PortMap ports;
             ports.loadFile(save("PORTS.TXT"));
             return ports.devicePath(1) == QStringLiteral("/dev/ttyS7");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileBytes(save(c.name), c.atCap));
        EXPECT_TRUE(c.read());
        ASSERT_TRUE(writeFileBytes(save(c.name), c.atCap + ' '));
        EXPECT_FALSE(c.read());
    }
}

struct SaveFault
{
    const char* name;
    std::function<void(const QString& target)> arrange;
    const char* reason; // a part of the reason the operator is given
};

// Saves that cannot reach the disk fail with a reason, tell the listener once for the file, keep
// what was there and leave no temporary behind. These faults stop root as well as any user.
TEST_F(FileFaults, FailedSavesSayWhichFileAndWhy)
{
    const SaveFault cases[] = {
        {"FolderIsAFile",
         [](const QString& target) {
             QDir(QFileInfo(target).absolutePath()).removeRecursively();
             ASSERT_TRUE(writeFileBytes(QFileInfo(target).absolutePath(), "not a folder"));
         },
         "无法创建文件夹"},
        {"FolderWhereTheFileShouldBe",
         [](const QString& target) { ASSERT_TRUE(QDir().mkpath(target + "/inside")); },
         "同名的文件夹占据了这个文件的位置"},
        {"LinkIntoAMissingFolder",
         [](const QString& target) { ASSERT_TRUE(QFile::link(target + ".d/gone/COM.TXT", target)); },
         "不存在"},
    };
    for (const SaveFault& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir other;
        const ProgramDirs here(other.path());
        ASSERT_TRUE(here.ensureSaveDir());
        const QString target = here.saveFile("COM.TXT");
        c.arrange(target);
        QList<SaveFailure> told;
        SaveFailures::setListener([&](const SaveFailure& f) { told.append(f); });

        QString error;
        EXPECT_FALSE(TextFile::write(target, "3", &error));
        EXPECT_FALSE(here.saveText("COM.TXT", "4"));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told[0].path, target);
        EXPECT_EQ(told[0].reason, error);
        if (QFileInfo(here.saveDir()).isDir()) {
            EXPECT_EQ(temporaries(here.saveDir()), QStringList());
        }
    }
}

TEST_F(FileFaults, ReadOnlyFolderKeepsTheOldFileAndSaysSo)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders; the script test runs this as another user";
    ASSERT_TRUE(dirs.saveText("BTL.TXT", "5"));
    ASSERT_EQ(::chmod(local(dirs.saveDir()).constData(), 0555), 0);
    QString error;
    EXPECT_FALSE(TextFile::write(save("BTL.TXT"), "6", &error));
    ::chmod(local(dirs.saveDir()).constData(), 0755);
    EXPECT_TRUE(error.contains(QString::fromUtf8("没有在文件夹"))) << error.toStdString();
    EXPECT_EQ(readFileBytes(save("BTL.TXT")), "5");
}

// What a user's folder may hold that a save replaces all the same.
TEST_F(FileFaults, SavesThatSucceedDespiteTheFile)
{
    int told = 0;
    SaveFailures::setListener([&](const SaveFailure&) { ++told; });

    // A read-only file in a writable folder (copied from a CD, unpacked from an archive).
    ASSERT_TRUE(writeFileBytes(save("COM.TXT"), "1"));
    ASSERT_EQ(::chmod(local(save("COM.TXT")).constData(), 0444), 0);
    EXPECT_TRUE(dirs.saveText("COM.TXT", "2"));
    EXPECT_EQ(readFileBytes(save("COM.TXT")), "2");
    EXPECT_TRUE(QFileInfo(save("COM.TXT")).permissions() & QFile::WriteOwner);

    // A link to a file kept elsewhere stays a link; the file behind it is replaced.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(writeFileBytes(elsewhere.filePath("BTL.TXT"), "5"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("BTL.TXT"), save("BTL.TXT")));
    EXPECT_TRUE(dirs.saveText("BTL.TXT", "6"));
    EXPECT_TRUE(QFileInfo(save("BTL.TXT")).isSymLink());
    EXPECT_EQ(readFileBytes(elsewhere.filePath("BTL.TXT")), "6");

    // A link whose file is gone gets its file again.
    ASSERT_TRUE(QFile::link(elsewhere.filePath("end_fs_mode.txt"), save("end_fs_mode.txt")));
    EXPECT_TRUE(dirs.saveText("end_fs_mode.txt", "7"));
    EXPECT_EQ(readFileBytes(elsewhere.filePath("end_fs_mode.txt")), "7");

    // A link to something that is no file is replaced itself; what it points to stays as it was.
    ASSERT_EQ(::mkfifo(local(elsewhere.filePath("pipe")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link(elsewhere.filePath("pipe"), save("xinghao.txt")));
    EXPECT_TRUE(dirs.saveText("xinghao.txt", "1"));
    EXPECT_FALSE(QFileInfo(save("xinghao.txt")).isSymLink());
    EXPECT_EQ(readFileBytes(save("xinghao.txt")), "1");
    struct stat pipe{};
    ASSERT_EQ(::stat(local(elsewhere.filePath("pipe")).constData(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));

    // A FIFO where the file should be is replaced by the file.
    ASSERT_EQ(::mkfifo(local(save("Fszk_Gdx.TXT")).constData(), 0644), 0);
    EXPECT_TRUE(dirs.saveText("Fszk_Gdx.TXT", "A"));
    EXPECT_EQ(readFileBytes(save("Fszk_Gdx.TXT")), "A");

    EXPECT_EQ(told, 0);
    EXPECT_EQ(temporaries(dirs.saveDir()), QStringList());
    EXPECT_EQ(temporaries(elsewhere.path()), QStringList());
}

// The mode of what a save leaves: a regular file keeps its own; whatever stood there that was no
// regular file (a link to a device or a FIFO, a FIFO) hands nothing on, and a new file gets the
// ordinary mode under the umask. A link to a regular file is followed and stays a link.
TEST_F(FileFaults, SavedFilesTakeTheModeOfAFileOnly)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t ordinary = 0666 & ~mask;
    QTemporaryDir elsewhere;
    ASSERT_EQ(::mkfifo(local(elsewhere.filePath("pipe")).constData(), 0666), 0);
    ASSERT_TRUE(writeFileBytes(elsewhere.filePath("kept.txt"), "1"));
    ASSERT_EQ(::chmod(local(elsewhere.filePath("kept.txt")).constData(), 0640), 0);
    ASSERT_TRUE(writeFileBytes(save("own.txt"), "1"));
    ASSERT_EQ(::chmod(local(save("own.txt")).constData(), 0600), 0);

    const struct
    {
        const char* name;
        const char* linkTo; // nullptr: no link
        bool linkStays;
        QString written;    // where the text lands
        mode_t mode;
    } cases[] = {
        {"null.txt", "/dev/null", false, save("null.txt"), ordinary},
        {"zero.txt", "/dev/zero", false, save("zero.txt"), ordinary},
        {"pipe.txt", nullptr, false, save("pipe.txt"), ordinary}, // a FIFO in place, made below
        {"fifolink.txt", "pipe", false, save("fifolink.txt"), ordinary},
        {"new.txt", nullptr, false, save("new.txt"), ordinary},
        {"own.txt", nullptr, false, save("own.txt"), 0600},
        {"kept.txt", "kept.txt", true, elsewhere.filePath("kept.txt"), 0640},
        {"gone.txt", "gone.txt", true, elsewhere.filePath("gone.txt"), ordinary},
    };
    ASSERT_EQ(::mkfifo(local(save("pipe.txt")).constData(), 0666), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.linkTo) {
            const QString to = QLatin1String(c.linkTo).startsWith('/') ? QString::fromLatin1(c.linkTo)
                                                                        : elsewhere.filePath(c.linkTo);
            ASSERT_TRUE(QFile::link(to, save(c.name)));
        }
        ASSERT_TRUE(dirs.saveText(c.name, "2"));
        EXPECT_EQ(QFileInfo(save(c.name)).isSymLink(), c.linkStays);
        EXPECT_EQ(readFileBytes(c.written), "2");
        struct stat st{};
        ASSERT_EQ(::lstat(local(c.written).constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << (st.st_mode & 07777);
    }
    // What the links pointed to is as it was.
    struct stat null{};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));
    struct stat pipe{};
    ASSERT_EQ(::stat(local(elsewhere.filePath("pipe")).constData(), &pipe), 0);
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
}

TEST(SaveFailureRuns, EachFileIsToldOnceARun)
{
    QTemporaryDir home;
    ASSERT_TRUE(writeFileBytes(home.filePath("savefiles"), "a file where the folder should be"));
    const ProgramDirs dirs(home.path());
    QStringList told;
    SaveFailures::setListener([&](const SaveFailure& f) { told.append(QFileInfo(f.path).fileName()); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(dirs.saveText("COM.TXT", QString::number(i)));
        EXPECT_FALSE(dirs.saveText("BTL.TXT", QString::number(i)));
    }
    EXPECT_EQ(told, (QStringList{"COM.TXT", "BTL.TXT"}));
    // A new run (the next window) is told again.
    SaveFailures::setListener([&](const SaveFailure& f) { told.append(QFileInfo(f.path).fileName()); });
    EXPECT_FALSE(dirs.saveText("COM.TXT", "9"));
    EXPECT_EQ(told.size(), 3);
    SaveFailures::setListener(nullptr);
}

TEST(SaveTemporaries, OnlyTheWritersOwnNamesAreTemporaries)
{
    const struct
    {
        const char* name;
        bool temporary;
    } cases[] = {
        {"COM.TXT.uttFrC", true},   {"Fszk_Gdd.TXT.A1b2C3", true}, {"user_char_cs.txt.000000", true},
        {"data.txt.zzzzzz", true},  {"COM.TXT", false},            {"COM.TXT.abc", false},
        {"COM.TXT.abcdefg", false}, {"photo.backup", false},      {"notes.readme", false},
        {"COM.TXT.ab-dEf", false},  {".TXT.abcdef", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFile::isSaveTemporary(QString::fromLatin1(c.name)), c.temporary) << c.name;
}

TEST_F(FileFaults, StartUpRemovesOnlyStaleTemporaries)
{
    for (const char* name : {"COM.TXT.uttFrC", "photo.backup", "COM.TXT.abc"})
        ASSERT_TRUE(writeFileBytes(save(name), "x"));
    ASSERT_TRUE(writeFileBytes(dirs.programFile("data.txt.Q1w2E3"), "x"));
    ASSERT_TRUE(QFile::link(home.filePath("elsewhere"), save("DXD.TXT.qwerty")));
    // A save running in another instance holds its temporary locked.
    ASSERT_TRUE(writeFileBytes(save("BTL.TXT.Zz9Zz9"), "x"));
    const int busy = ::open(local(save("BTL.TXT.Zz9Zz9")).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    EXPECT_EQ(dirs.removeStaleTemporaries(), 2);
    ::close(busy);
    EXPECT_FALSE(QFileInfo::exists(save("COM.TXT.uttFrC")));
    EXPECT_FALSE(QFileInfo::exists(dirs.programFile("data.txt.Q1w2E3")));
    for (const char* kept : {"photo.backup", "COM.TXT.abc", "BTL.TXT.Zz9Zz9"})
        EXPECT_TRUE(QFileInfo::exists(save(kept))) << kept;
    EXPECT_TRUE(QFileInfo(save("DXD.TXT.qwerty")).isSymLink());
}

// A program that saves in a loop is killed with -9 at varying points of its saves: the memo is
// always one whole content or the other, and the next start leaves no temporary behind.
TEST_F(FileFaults, KilledSavesNeverLeaveHalfAFileNorLitterAfterTheNextStart)
{
    const QByteArray whole[] = {QByteArray(512 * 1024, 'A'), QByteArray(256 * 1024, 'B')};
    int littered = 0;
    for (int run = 0; run < 40; ++run) {
        QProcess saver;
        saver.start(QStringLiteral(SAVE_LOOP_BIN), {home.path()});
        ASSERT_TRUE(saver.waitForStarted());
        // Kill after 1 to 4 finished saves, while the next one is on its way.
        int finished = 0;
        while (finished < 1 + run % 4 && saver.waitForReadyRead(30000))
            finished += int(saver.readAll().count('\n'));
        ASSERT_GE(finished, 1) << saver.readAllStandardError().toStdString();
        saver.kill();
        ASSERT_TRUE(saver.waitForFinished());

        const QByteArray memo = readFileBytes(save("Fszk_Gdd.TXT"));
        ASSERT_TRUE(memo == whole[0] || memo == whole[1]) << "run " << run << ": " << memo.size() << " bytes";
        littered += temporaries(dirs.saveDir()).isEmpty() ? 0 : 1;
    }
    RecordProperty("runs_that_left_a_temporary", littered);
    dirs.removeStaleTemporaries();
    EXPECT_EQ(temporaries(dirs.saveDir()), QStringList());
}

} // namespace
