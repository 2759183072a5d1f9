#include "core/config.h"
#include "testsupport.h"

#include <QApplication>
#include <QLocale>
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

// The language a first run writes: Russian on a Russian desktop, elsewhere English when the
// English file is at hand, and Russian when it is not.
TEST(Config, FirstRunChoosesTheLanguageByTheDesktop) {
    struct Case {
        const char* locale;
        TempHome::ShippedData shipped;
        const char* current;
    };
    const Case cases[] = {
        {"ru_RU", TempHome::ShippedData::Found, "Russian.lng"},
        {"ru_UA", TempHome::ShippedData::Found, "Russian.lng"},
        {"ru_RU", TempHome::ShippedData::None, "Russian.lng"},
        {"en_US", TempHome::ShippedData::Found, "English.lng"},
        {"de_DE", TempHome::ShippedData::Found, "English.lng"},
        {"C", TempHome::ShippedData::Found, "English.lng"},
        {"en_US", TempHome::ShippedData::None, "Russian.lng"},
        {"de_DE", TempHome::ShippedData::None, "Russian.lng"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) +
                     (c.shipped == TempHome::ShippedData::Found ? " with" : " without") +
                     " English.lng");
        TempHome home(c.shipped);
        IniFile file = config();
        ASSERT_TRUE(createConfigIfMissing(file, QLocale(QString::fromLatin1(c.locale))));
        EXPECT_EQ(config().readString(u"Language", u"Current", {}), QString::fromLatin1(c.current));
        // Everything else is the usual new file.
        EXPECT_EQ(config().readString(u"Skin", u"Name", {}), QStringLiteral("DorvanStyle"));
    }
}

// The tests themselves run as on a Russian desktop (they read the Russian texts).
TEST(Config, TestsRunOnARussianDesktop) {
    EXPECT_EQ(QLocale::system().language(), QLocale::Russian);
}
