// The file associations page over the real options window: what it shows of QOR.ini and the
// Icons folders, and what a change stores and makes the desktop do, in a private desktop.
#include "core/config.h"
#include "optionsfixture.h"
#include "platform/fileassociations.h"
#include "platform/iconlibrary.h"
#include "platform/mimeapps.h"
#include "ui/fileassociationpage.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace Qt::StringLiterals;
using PageId = TForm4::PageId;
namespace keys = setting::FilesAssociation;

namespace {

// Converts to ARGB32 so the preview compares equal with a library icon converted the same way,
// whatever format each pixmap was painted in.
QImage picture(const QLabel* label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Every test gets its own desktop, because the EnvGuards point XDG_CONFIG_HOME and XDG_DATA_HOME
// into the temporary folder. desktop is declared before the guards, so it exists when their paths
// are taken, and the guards are destroyed before it is removed.
class FileAssociationPageTest : public test::OptionsFixture {
protected:
    TPlayerFileAssociation* open() {
        return openPage<TPlayerFileAssociation>(PageId::PlayerFileAssociation);
    }
    QByteArray mimeApps() const {
        return test::readFile(desktop.filePath(QStringLiteral("config/mimeapps.list")));
    }
    // Reads the file afresh on each call, so every check sees what the last association pass left
    // in the Default Applications group for that type.
    QList<QByteArray> defaults(const QByteArray& mimeType) const {
        return mimeapps::entries(mimeApps(), mimeapps::kDefaultApplications, mimeType);
    }
    // The desktop id the association code gives the running test binary, in bytes, to compare with
    // list entries.
    QByteArray ours() const { return associationDesktopId(runningProgram()).toUtf8(); }

    // The passes write to a desktop of the test's own, never to the user's.
    QTemporaryDir desktop;
    test::EnvGuard configHome{"XDG_CONFIG_HOME",
                              QFile::encodeName(desktop.filePath(QStringLiteral("config")))};
    test::EnvGuard dataHome{"XDG_DATA_HOME",
                            QFile::encodeName(desktop.filePath(QStringLiteral("data")))};
};

TEST_F(FileAssociationPageTest, TicksShowTheSettingsAndAChangeIsStoredAndAssociated) {
    config().writeBool(keys::wma, true);
    config().writeBool(keys::midi, true);
    TPlayerFileAssociation* page = open();
    ASSERT_TRUE(page);
    const QStringList texts = {".MP3  (MPEG Layer 3)", ".WAV  (Windows WAVE)",
                               ".WMA  (Windows Media Audio)", ".OGG  (Ogg Vorbis Audio)",
                               ".MID  (MIDI Audio)"};
    // Only WMA and MIDI were stored true, so rows 2 and 4 start ticked, and the rest start
    // unticked with nothing stored.
    const bool ticked[] = {false, false, true, false, true};
    ASSERT_EQ(page->types()->count(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(page->types()->item(row)->text(), texts[row]);
        EXPECT_EQ(page->types()->item(row)->checkState() == Qt::Checked, ticked[row]) << row;
    }
    // Building the page wrote nothing to the desktop.
    waitForAssociationPasses();
    EXPECT_TRUE(mimeApps().isEmpty());

    // Each tick change stores its key and runs an association pass. Reading WAV and WMA with a
    // default of true and getting false shows those keys were written as false, not left out.
    page->types()->item(0)->setCheckState(Qt::Checked);
    page->types()->item(2)->setCheckState(Qt::Unchecked);
    waitForAssociationPasses();
    const IniFile settings = config();
    EXPECT_TRUE(settings.readBool(keys::mp3, false));
    EXPECT_FALSE(settings.readBool(keys::wma, true));
    EXPECT_TRUE(settings.readBool(keys::midi, false));
    EXPECT_FALSE(settings.readBool(keys::wav, true));
    // The ticked types map to this program as their only default, and the unticked WMA has no
    // default entry left.
    EXPECT_EQ(defaults("audio/mpeg"), QList<QByteArray>{ours()});
    EXPECT_EQ(defaults("audio/midi"), QList<QByteArray>{ours()});
    EXPECT_TRUE(defaults("audio/x-ms-wma").isEmpty());
}

TEST_F(FileAssociationPageTest, LibrariesListedSelectedAndPreviewed) {
    // Settings brought from the Windows player.
    config().writeString(keys::IconLib, u"QOR_FLAT.dll");
    config().writeBool(keys::mp3, true);
    TPlayerFileAssociation* page = open();
    ASSERT_TRUE(page);
    QListWidget* list = page->libraries();
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    EXPECT_EQ(names, iconLibraryNames());
    ASSERT_TRUE(names.contains(u"qor_vista.zip") && names.contains(u"qor_flat.zip"));
    EXPECT_TRUE(list->isEnabled());
    ASSERT_TRUE(list->currentItem());
    // The stored name QOR_FLAT.dll selects qor_flat.zip, so the lookup matches it despite the
    // different case and extension.
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("qor_flat.zip"));
    EXPECT_EQ(page->preview()->size(), QSize(32, 32));
    const QImage flat = TPlayerFileAssociation::libraryIcon(u"qor_flat.zip"_s, 1, 32).toImage();
    const QImage vista = TPlayerFileAssociation::libraryIcon(u"qor_vista.zip"_s, 1, 32).toImage();
    ASSERT_FALSE(flat.isNull() || vista.isNull());
    // The two icons must differ, or the preview checks below could pass with either library shown.
    ASSERT_NE(flat.convertToFormat(QImage::Format_ARGB32),
              vista.convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(picture(page->preview()), flat.convertToFormat(QImage::Format_ARGB32));

    list->setCurrentRow(int(names.indexOf(u"qor_vista.zip")));
    EXPECT_EQ(picture(page->preview()), vista.convertToFormat(QImage::Format_ARGB32));
    // Picking a row stores the library name at once, with no apply step.
    EXPECT_EQ(config().readString(keys::IconLib, {}), QStringLiteral("qor_vista.zip"));
    waitForAssociationPasses();
    // With MP3 associated, the pass installs icon 1 of the selected library as the scalable
    // audio-mpeg MIME icon in the private data folder.
    const QString installed =
        desktop.filePath(QStringLiteral("data/icons/hicolor/scalable/mimetypes/audio-mpeg.svg"));
    EXPECT_EQ(test::readFile(installed),
              IconLibrary::load(findIconLibrary(u"qor_vista.zip"_s)).icon(1)->bytes);
}

TEST_F(FileAssociationPageTest, NoLibrariesLeaveTheListEmptyAndDisabled) {
    // A home with no shipped data has no icon libraries, so the list stays empty and the preview
    // has no picture.
    const test::TempHome bare(test::TempHome::ShippedData::None);
    TPlayerFileAssociation* page = open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->libraries()->count(), 0);
    EXPECT_FALSE(page->libraries()->isEnabled());
    EXPECT_TRUE(page->preview()->pixmap().isNull());
    // Associating still works with no library: ticking WAV makes this program its default.
    page->types()->item(1)->setCheckState(Qt::Checked);
    waitForAssociationPasses();
    EXPECT_EQ(defaults("audio/x-wav"), QList<QByteArray>{ours()});
}

} // namespace
