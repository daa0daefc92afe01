#include <QCoreApplication>
#include <gtest/gtest.h>

// For tests of libraries that need an application but no window (Qt loads the database driver
// plugin only inside one).
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
