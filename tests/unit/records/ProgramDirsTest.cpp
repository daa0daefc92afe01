// Where the program keeps its files and finds its help, in a build tree and installed.
#include "common/ProgramDirs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Layout : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(root.path()).mkpath("prefix/bin"));
        ASSERT_TRUE(QDir(root.path()).mkpath("prefix/share/captiondesk/help"));
        ASSERT_TRUE(QDir(root.path()).mkpath("build/app"));
    }
    QString at(const char* relative) const { return root.filePath(QLatin1String(relative)); }

    QTemporaryDir root;
};

TEST_F(Layout, InstalledProgramUsesTheUserFolderAndTheSharedHelp)
{
    // Even where bin/ is writable (a prefix in the user's home), the files stay out of the prefix.
    const ProgramDirs dirs = ProgramDirs::resolveFor(at("prefix/bin"), QString(), at("data/captiondesk"));
    EXPECT_EQ(dirs.programDir(), at("data/captiondesk"));
    EXPECT_TRUE(QDir(at("data/captiondesk")).exists());
    EXPECT_EQ(dirs.saveDir(), at("data/captiondesk/savefiles"));
    EXPECT_EQ(dirs.helpDir(), at("prefix/share/captiondesk/help"));
}

TEST_F(Layout, HomeOptionKeepsFilesThereAndTheInstalledHelp)
{
    const ProgramDirs dirs = ProgramDirs::resolveFor(at("prefix/bin"), at("home"), at("data/captiondesk"));
    EXPECT_EQ(dirs.programDir(), at("home"));
    EXPECT_EQ(dirs.helpDir(), at("prefix/share/captiondesk/help"));
    EXPECT_FALSE(QDir(at("data/captiondesk")).exists());
}

TEST_F(Layout, BuildTreeKeepsEverythingBesideTheProgram)
{
    const ProgramDirs dirs = ProgramDirs::resolveFor(at("build/app"), QString(), at("data/captiondesk"));
    EXPECT_EQ(dirs.programDir(), at("build/app"));
    EXPECT_EQ(dirs.helpDir(), at("build/app/help"));
}

} // namespace
