/*
 * Exercises the options page that checks for player updates and installs them, against an HTTPS
 * file server the fixture starts for each test. openPageOnServer gives the main window an updater
 * factory aimed at that server and a temporary program folder, then opens the page; serve
 * publishes a version file and a zip package. A first click on the page's only button checks the
 * version; when a newer build is found, a second click downloads and stages it. The button stays
 * disabled while either runs, which clickAndWait waits on.
 */
#include "../options/updatefiles.h"
#include "netservers.h"
#include "optionsfixture.h"
#include "ui/mainwindow.h"
#include "ui/systemqorupdate.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::test;
using update::Updater;

namespace {

class UpdatePageTest : public OptionsFixture {
protected:
    void SetUp() override {
        OptionsFixture::SetUp();
        ASSERT_TRUE(server.running());
        // The server's CA file goes to the updater through the environment. TearDown unsets it so
        // it does not reach later tests.
        qputenv("QOR_UPDATE_CA_FILE", QFile::encodeName(server.caFile()));
    }
    void TearDown() override {
        qunsetenv("QOR_UPDATE_CA_FILE");
        OptionsFixture::TearDown();
    }

    // The page over an updater that asks the test's server and updates a copy of our own.
    TSystemQORUpdate* openPageOnServer() {
        TSystemQORUpdate::mainWindowUpdater(main, [this] {
            return Updater::Setup{server.url(), ProgramFolder::Layout::Portable, program.path(),
                                  QStringLiteral("x86_64")};
        });
        return openPage<TSystemQORUpdate>(TForm4::PageId::SystemQORUpdate);
    }
    void serve(int build, const QByteArray& statedPackage) {
        // The version file states the build, the package's name and the bytes it describes, while
        // the package is served separately, so the two can be made to differ.
        server.serve("/update/version.inf", versionFile(build, "qor.zip", statedPackage));
        server.serve("/update/qor.zip", package);
    }
    // Clicks the button and waits until the page is done with what the click started.
    static void clickAndWait(TSystemQORUpdate* page) {
        page->button()->click();
        // The button is disabled from the click until the work ends; this waits up to 60 s for
        // that.
        ASSERT_TRUE(QTest::qWaitFor([page] { return page->button()->isEnabled(); }, 60000));
    }
    static QStringList labelTexts(QWidget* page) {
        QStringList texts;
        for (const QLabel* label : page->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    HttpsFileServer server;
    QTemporaryDir program;
    // The whole package: one regular executable file, mode 0755.
    const QByteArray package = makeZip({{"qor-player", "new player", S_IFREG | 0755}});
};

TEST_F(UpdatePageTest, StartsWithTheVersionsAndACheckButton) {
    TSystemQORUpdate* page = openPageOnServer();
    ASSERT_TRUE(page);
    const QStringList labels = labelTexts(page);
    for (const char* text : {"Текущая версия:", "Beta Build 745 (22.09.2013)", "Последняя версия:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(page->latestVersion()->text(), "--");
    EXPECT_TRUE(page->latestVersion()->font().bold());
    EXPECT_TRUE(page->changes()->isReadOnly());
    EXPECT_EQ(page->changes()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(page->button()->text(), "Проверить");
    // Mark 0 before any check; it becomes 1 once a newer build is found.
    EXPECT_EQ(page->mark(), 0);
    EXPECT_EQ(page->findChildren<QPushButton*>().size(), 1);
    EXPECT_EQ(server.requests(), 0); // nothing is asked before the click
}

TEST_F(UpdatePageTest, CheckThenUpdateEndsInTheMainWindowsSuccessBox) {
    serve(746, package);
    QPointer<TSystemQORUpdate> page = openPageOnServer();
    clickAndWait(page);
    // 746 is above the running 745, so the page offers the update.
    EXPECT_EQ(page->latestVersion()->text(), "Beta Build 746 (01.02.2027)");
    EXPECT_EQ(page->changes()->toPlainText(), "Faster start-up\nFewer clicks");
    EXPECT_EQ(page->button()->text(), "Обновить");
    EXPECT_EQ(page->mark(), 1);

    QString title, text;
    QWidget* boxParent = nullptr;
    int buttons = 0;
    // The success box is modal and would block the test. A timer polling every 10 ms records
    // whatever box is active and presses its OK button.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            boxParent = box->parentWidget();
            buttons = int(box->buttons().size());
            box->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(10);
    page->button()->click();
    EXPECT_EQ(page->button()->text(), "Обновление...");
    EXPECT_FALSE(page->button()->isEnabled());
    EXPECT_TRUE(page->progressBar()->isVisibleTo(page));
    // Waits until the timer has seen a box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 60000));
    EXPECT_EQ(title, "QOR Player");
    EXPECT_EQ(text, "QOR Player успешно обновлен!");
    EXPECT_EQ(boxParent, &main);
    EXPECT_EQ(buttons, 1);
    // The QPointer turns null if the page was deleted while the box ran, so this is checked before
    // the page is used again.
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status()->text(), "Новая версия запустится при следующем запуске плеера");
    EXPECT_EQ(page->progressBar()->value(), page->progressBar()->maximum());
    // The new file is staged in .update-staged, not installed in place.
    EXPECT_TRUE(QFileInfo::exists(program.filePath(".update-staged/qor-player")));
}

TEST_F(UpdatePageTest, TheSameBuildIsTheLatestVersion) {
    // The same build as the running 745, so nothing is offered.
    serve(745, package);
    TSystemQORUpdate* page = openPageOnServer();
    clickAndWait(page);
    EXPECT_EQ(page->latestVersion()->text(), "Установлена последняя версия");
    EXPECT_EQ(page->button()->text(), "Проверить");
    EXPECT_EQ(page->mark(), 0);
    EXPECT_EQ(page->status()->text(), "");
}

TEST_F(UpdatePageTest, AFailureIsSaidOnThePage) {
    // The player's own updater: QOR.ini names no update server yet.
    TSystemQORUpdate* page = openPage<TSystemQORUpdate>(TForm4::PageId::SystemQORUpdate);
    clickAndWait(page);
    EXPECT_EQ(page->status()->text(), "Источник обновлений не задан");
    EXPECT_EQ(page->latestVersion()->text(), "--");
    EXPECT_EQ(page->button()->text(), "Проверить");
    EXPECT_EQ(server.requests(), 0);
}

TEST_F(UpdatePageTest, ADamagedDownloadIsSaidOnThePageAndChangesNothing) {
    QByteArray flipped = package;
    // One bit of the middle byte is flipped. The version file then describes the flipped bytes
    // while the server still sends the original package, so their SHA-256 digests differ.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    serve(746, flipped); // what the version file describes is not what comes
    TSystemQORUpdate* page = openPageOnServer();
    clickAndWait(page);
    // The first click only checks; the second downloads and fails the digest.
    ASSERT_EQ(page->mark(), 1);
    clickAndWait(page);
    EXPECT_EQ(page->status()->text(),
              "Загруженное обновление повреждено, ничего не изменено (SHA-256 mismatch)");
    EXPECT_EQ(page->button()->text(), "Проверить");
    EXPECT_FALSE(page->progressBar()->isVisibleTo(page));
    // Empty even counting hidden entries, so no staging folder is left behind.
    EXPECT_TRUE(
        QDir(program.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

} // namespace
