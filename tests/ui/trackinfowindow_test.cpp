/*
 * Checks the two information windows: TrackInfoWindow shown with labelled rows, and
 * StreamInfoWindow with rows that trackinfo::streamRows builds from a stream's tag fields. Both
 * are then checked for the information title bar.
 */
#include "core/language.h"
#include "framedwindow.h"
#include "playback/trackinformation.h"
#include "skin/skinmanager.h"
#include "testsupport.h"
#include "ui/trackinfowindow.h"

#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(TrackInfoWindow, WindowsShowTheirFields) {
    skin::SkinManager skins;
    TrackInfoWindow window(skins);
    window.show("Info", "Информация о треке",
                {{"A", "one"}, {"Comments", "two\nlines", true}, {"Path", "/music/x.wav"}});
    // The row flagged true (Comments) is left out; the other two values come back in order.
    EXPECT_EQ(window.values(), QStringList({"one", "/music/x.wav"}));

    StreamInfoWindow stream(skins);
    const auto rows = trackinfo::streamRows(
        {{TagField::Icecast, "icy-name", "Radio"}, {TagField::VorbisComment, "TITLE", "Song"}},
        LanguageFile(QString()));
    // The last column counts the value's bytes: "Radio" is 5.
    EXPECT_EQ(rows[0], QStringList({"Icecast", "icy-name", "Radio", "5 байт"}));
    EXPECT_EQ(rows[1][0], "VorbisComment");
    stream.show({"Тип", "Название", "Значение", "Размер"}, rows);
    EXPECT_EQ(stream.table()->topLevelItemCount(), 2);
    stream.show({"Тип", "Название", "Значение", "Размер"}, {});
    EXPECT_EQ(stream.table()->topLevelItemCount(), 0); // a stream without fields: an empty list

    // Both wear the information title bar, resizable as their lists are long.
    for (QWidget* shown : std::initializer_list<QWidget*>{&window, &stream}) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        EXPECT_TRUE(test::wearsTitleBar(*shown, QStringLiteral("TAGS_V_TITLE"), true))
            << shown->objectName().toStdString();
    }
}

} // namespace
