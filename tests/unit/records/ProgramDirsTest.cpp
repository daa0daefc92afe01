// Where the program keeps its files, in a build tree and installed.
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

TEST_F(Layout, InstalledProgramUsesTheUserFolder)
{
    // Even where bin/ is writable (a prefix in the user's home), the files stay out of the prefix.
    const ProgramDirs dirs = ProgramDirs::resolveFor(at("prefix/bin"), QString(), at("data/captiondesk"));
    EXPECT_EQ(dirs.programDir(), at("data/captiondesk"));
    EXPECT_TRUE(QDir(at("data/captiondesk")).exists());
    EXPECT_EQ(dirs.saveDir(), at("data/captiondesk/savefiles"));
}

TEST_F(Layout, HomeOptionKeepsFilesThere)
{
    const ProgramDirs dirs = ProgramDirs::resolveFor(at("prefix/bin"), at("home"), at("data/captiondesk"));
    EXPECT_EQ(dirs.programDir(), at("home"));
    EXPECT_FALSE(QDir(at("data/captiondesk")).exists());
}

TEST_F(Layout, BuildTreeKeepsEverythingBesideTheProgram)
{
    const ProgramDirs dirs = ProgramDirs::resolveFor(at("build/app"), QString(), at("data/captiondesk"));
    EXPECT_EQ(dirs.programDir(), at("build/app"));
}

} // namespace
