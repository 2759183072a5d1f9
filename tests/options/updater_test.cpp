/*
 * Runs Updater against a local HTTPS test server, from the version check through download,
 * verification and staging, and on to failures. The fixture makes the updater trust the server's
 * certificate through an environment variable and gives it a temporary program folder that holds
 * an old player. Each test serves a version file, and often a package, then calls check() and,
 * where that finds a newer build, update(). It then waits until the state leaves Checking and
 * Updating before reading signals, errorText() and the folder. A successful update only stages:
 * StagedUpdate::apply() is what puts the new player in place, and every failure must leave the
 * folder as it was.
 */
#include "core/config.h"
#include "core/settingkeys.h"
#include "netservers.h"
#include "options/stagedupdate.h"
#include "options/updater.h"
#include "testsupport.h"
#include "updatefiles.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor::test;
using qor::ProgramFolder;
using qor::update::StagedUpdate;
using qor::update::Updater;

namespace {

// kPackagePath is where the relative Url "qor-746.zip" of the version files lands, beside this
// path; a Url naming any other file finds nothing served.
constexpr char kVersionPath[] = "/update/version.inf";
constexpr char kPackagePath[] = "/update/qor-746.zip";

class UpdaterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running());
        // Without this variable the server's certificate is not trusted; AFailedCheckSaysWhy
        // removes it for one case to see a check fail on that.
        qputenv("QOR_UPDATE_CA_FILE", QFile::encodeName(server.caFile()));
        // The old bytes let every failing case check that the player was left untouched.
        writeFile(program.filePath("qor-player"), "old player");
    }
    // Removed so that no later test inherits trust in this test's server.
    void TearDown() override { qunsetenv("QOR_UPDATE_CA_FILE"); }

    std::unique_ptr<Updater>
    updater(const QString& url, ProgramFolder::Layout layout = ProgramFolder::Layout::Portable) {
        // The architecture "x86_64" matches the only download section that versionFile() writes,
        // so every served version file has a download for this updater.
        return std::make_unique<Updater>(
            Updater::Setup{url, layout, program.path(), QStringLiteral("x86_64")});
    }
    // Runs a check or an update to its end.
    static void finish(Updater& updater) {
        // check() and update() finish asynchronously, so this waits up to 60 s for the state to
        // leave Checking and Updating, whether the work ended in success or in failure.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return updater.state() != Updater::State::Checking &&
                       updater.state() != Updater::State::Updating;
            },
            60000));
    }
    QStringList programFiles() const {
        // Hidden is included so that the ".update-staged" marker is listed, and sorting by name
        // keeps the comparisons with fixed lists stable.
        return QDir(program.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    HttpsFileServer server;
    QTemporaryDir program;
    // A zip with one executable entry, "qor-player", whose bytes differ from the old player's.
    const QByteArray package = makeZip({{"qor-player", "new player", S_IFREG | 0755}});
};

TEST_F(UpdaterTest, TheSameBuildIsNoUpdate) {
    // The test treats build 745 as the running build, so an equal build must report no update.
    server.serve(kVersionPath, versionFile(745, "qor-745.zip", package));
    auto subject = updater(server.url());
    QSignalSpy checked(subject.get(), &Updater::checked);
    subject->check();
    finish(*subject);
    ASSERT_EQ(checked.size(), 1) << subject->errorText().toStdString();
    EXPECT_FALSE(checked[0][0].toBool());
    EXPECT_FALSE(subject->newVersionAvailable());
    // The request head must carry this exact User-Agent line.
    EXPECT_TRUE(server.lastRequestHead().contains("\r\nUser-Agent: QOR Player\r\n"));
}

TEST_F(UpdaterTest, ANewerBuildIsDownloadedVerifiedAndStaged) {
    server.serve(kVersionPath, versionFile(746, "qor-746.zip", package));
    server.serve(kPackagePath, package);
    // A trailing slash on the address must reach the same version file.
    auto subject = updater(server.url() + "/");
    subject->check();
    finish(*subject);
    ASSERT_TRUE(subject->newVersionAvailable()) << subject->errorText().toStdString();
    EXPECT_EQ(subject->description(), "Beta Build 746 (01.02.2027)");
    EXPECT_EQ(subject->changes(), QStringList({"Faster start-up", "Fewer clicks"}));

    QSignalSpy progress(subject.get(), &Updater::progress);
    QSignalSpy updated(subject.get(), &Updater::updated);
    subject->update();
    finish(*subject);
    ASSERT_EQ(updated.size(), 1) << subject->errorText().toStdString();
    ASSERT_FALSE(progress.isEmpty());
    // The last progress report has both received and total equal to the whole package size.
    EXPECT_EQ(progress.last()[0].toLongLong(), package.size());
    EXPECT_EQ(progress.last()[1].toLongLong(), package.size());
    // Staging adds only the marker and leaves the running player's file as it is until apply()
    // runs.
    EXPECT_EQ(programFiles(), QStringList({".update-staged", "qor-player"}));
    EXPECT_EQ(StagedUpdate::apply(program.path()), StagedUpdate::Result::Done);
    EXPECT_EQ(readFile(program.filePath("qor-player")), "new player");
}

TEST_F(UpdaterTest, APackageThatIsNotWhatTheVersionFileSaysChangesNothing) {
    // Its one entry climbs out of the target folder through "../".
    const QByteArray hostile = makeZip({{"../qor-player", "evil"}});
    QByteArray flipped = package;
    // Flips the lowest bit of the middle byte, so the size stays the same and only the SHA-256
    // differs; for a 200-byte package this is byte 100.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 1);
    // "longer" and "shorter" state a size one byte off the served package; "over http" gives an
    // absolute plain-HTTP Url; "missing" names a file the server lacks; "hostile" matches its size
    // and hash, so it passes verification and must be refused while unpacking.
    const struct {
        const char* name;
        QByteArray versionFile;
        QByteArray served;
        QString error;
    } cases[] = {
        {"other bytes", versionFile(746, "qor-746.zip", package), flipped,
         "Загруженное обновление повреждено, ничего не изменено (SHA-256 mismatch)"},
        {"longer", versionFile(746, "qor-746.zip", package, package.size() - 1), package,
         "Загруженное обновление повреждено, ничего не изменено (size mismatch)"},
        {"shorter", versionFile(746, "qor-746.zip", package, package.size() + 1), package,
         "Загруженное обновление повреждено, ничего не изменено (size mismatch)"},
        {"over http", versionFile(746, "http://127.0.0.1/qor-746.zip", package), package,
         "Обновления загружаются только по HTTPS"},
        {"missing", versionFile(746, "elsewhere.zip", package), package,
         "Не удалось загрузить обновление"},
        {"hostile", versionFile(746, "qor-746.zip", hostile), hostile,
         "Не удалось установить обновление, ничего не изменено (unsafe entry in the archive)"},
    };
    for (const auto& c : cases) {
        // Both paths are served again each round, so each case sees only its own version file and
        // package.
        server.serve(kVersionPath, c.versionFile);
        server.serve(kPackagePath, c.served);
        auto subject = updater(server.url());
        subject->check();
        finish(*subject);
        // The check must succeed in every case: each failure has to come from update().
        ASSERT_TRUE(subject->newVersionAvailable()) << c.name;
        QSignalSpy failed(subject.get(), &Updater::failed);
        subject->update();
        finish(*subject);
        ASSERT_EQ(failed.size(), 1) << c.name;
        // startsWith allows details after the expected text.
        EXPECT_TRUE(failed[0][0].toString().startsWith(c.error))
            << c.name << ": " << failed[0][0].toString().toStdString();
        EXPECT_EQ(subject->errorText(), failed[0][0].toString());
        EXPECT_EQ(programFiles(), QStringList({"qor-player"})) << c.name;
        EXPECT_EQ(readFile(program.filePath("qor-player")), "old player");
    }
    // The hostile entry wrote nothing to the parent folder.
    EXPECT_FALSE(QFileInfo::exists(program.path() + "/../qor-player"));
}

TEST_F(UpdaterTest, AFailedCheckSaysWhy) {
    server.serve(kVersionPath, versionFile(746, "qor-746.zip", package));
    // Listening on port 0 takes a free port; the probe closes at the end of the block, so
    // connections to closedPort are refused.
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    // Only the "no version file" case asks the right server without being refused first, and it
    // asks another path; "certificate not trusted" fails in TLS, so the final check expects no
    // request for the version file.
    const struct {
        const char* name;
        QString url;
        bool trustTestServer;
        QString error;
    } cases[] = {
        {"no address yet", "", true, "Источник обновлений не задан"},
        {"plain http", "http://127.0.0.1:" + QString::number(server.port()), true,
         "Обновления загружаются только по HTTPS"},
        {"not an address", "update server", true, "Обновления загружаются только по HTTPS"},
        {"server down", "https://127.0.0.1:" + QString::number(closedPort), true,
         "Не удалось проверить наличие обновлений ("},
        {"certificate not trusted", server.url(), false,
         "Не удалось проверить наличие обновлений ("},
        {"no version file", server.url("/elsewhere"), true,
         "Не удалось проверить наличие обновлений ("},
    };
    for (const auto& c : cases) {
        // Only this case drops the CA file; it is put back at the end of every round.
        if (!c.trustTestServer)
            qunsetenv("QOR_UPDATE_CA_FILE");
        auto subject = updater(c.url);
        QSignalSpy failed(subject.get(), &Updater::failed);
        subject->check();
        finish(*subject);
        ASSERT_EQ(failed.size(), 1) << c.name;
        EXPECT_TRUE(failed[0][0].toString().startsWith(c.error))
            << c.name << ": " << failed[0][0].toString().toStdString();
        EXPECT_FALSE(subject->newVersionAvailable()) << c.name;
        qputenv("QOR_UPDATE_CA_FILE", QFile::encodeName(server.caFile()));
    }
    // Refused addresses are never asked, and nobody got the version file.
    EXPECT_EQ(server.requests(kVersionPath), 0);
}

TEST_F(UpdaterTest, ThePlayersOwnUpdaterAsksTheAddressTheSettingsNameAtEachCheck) {
    // A home with no shipped data has no update address in its settings.
    TempHome home(TempHome::ShippedData::None);
    server.serve(kVersionPath, versionFile(746, "qor-746.zip", package));
    Updater subject(Updater::setupOfThisProgram());
    QSignalSpy failed(&subject, &Updater::failed);
    subject.check();
    finish(subject);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "Источник обновлений не задан");

    // Set while the player runs: the same updater asks there.
    ASSERT_TRUE(qor::config().writeString(qor::setting::Update::Url, server.url()));
    subject.check();
    finish(subject);
    EXPECT_TRUE(subject.newVersionAvailable()) << subject.errorText().toStdString();
    // Exactly one request, because the first check never asked the server.
    EXPECT_EQ(server.requests(kVersionPath), 1);
}

TEST_F(UpdaterTest, AnInstalledCopyIsUpdatedByThePackageManager) {
    server.serve(kVersionPath, versionFile(746, "qor-746.zip", package));
    server.serve(kPackagePath, package);
    auto subject = updater(server.url(), ProgramFolder::Layout::Installed);
    subject->check();
    finish(*subject);
    ASSERT_TRUE(subject->newVersionAvailable());
    QSignalSpy failed(subject.get(), &Updater::failed);
    // No finish() follows: the failure for an installed layout is emitted during update() itself.
    subject->update();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0][0].toString(), "Обновите QOR Player через менеджер пакетов системы");
    // The package is never downloaded.
    EXPECT_EQ(server.requests(kPackagePath), 0);
    EXPECT_EQ(programFiles(), QStringList({"qor-player"}));
}

} // namespace
