#include "core/config.h"
#include "testsupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using qor::test::readFile;
using qor::test::TempHome;

TEST(Config, FirstRunWritesTheDefaultFileOnce) {
    TempHome home;
    IniFile file = config();
    ASSERT_TRUE(createConfigIfMissing(file));
    EXPECT_EQ(readFile(home.file("QOR.ini")),
              readFile(QStringLiteral(QOR_TEST_DATA "/core/data/QOR.ini.golden")));

    file.writeInteger(u"Volume", u"Last", 100);
    EXPECT_FALSE(createConfigIfMissing(file));
    EXPECT_EQ(config().readInteger(u"Volume", u"Last", 500), 100);
}

TEST(Config, ReadDefaultsApplyWhereTheFileIsSilent) {
    TempHome home;
    // The created file and the read defaults differ on purpose in places.
    EXPECT_EQ(config().readInteger(u"Volume", u"Last", 500), 500);
    EXPECT_EQ(config().readInteger(u"TimeShift", u"Value", 5000), 5000);
    IniFile file = config();
    createConfigIfMissing(file);
    EXPECT_EQ(config().readInteger(u"TimeShift", u"Value", 5000), 3000);
    file.writeInteger(u"System", u"OutputRate", 9);
    EXPECT_EQ(config().readIntegerInRange(u"System", u"OutputRate", 1, 0, 4), 1);
}
