// The edits of mimeapps.list: ours first or gone, everything else as it was.
#include "platform/mimeapps.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

const QByteArray kOurs = "qor-player.desktop";
// Both types are edited; in a new section their keys are written in this order.
const QList<QByteArray> kWav{"audio/x-wav", "audio/wav"};

struct Case {
    const char* name;
    QByteArray before;
    QByteArray associated; // after associate(before, kWav)
};

// Each case is checked twice: once against the exact bytes, and once to show that associating
// again leaves the result unchanged.
TEST(MimeApps, AssociatePutsOursFirstAndKeepsTheRest) {
    const Case cases[] = {
        {"empty file", "",
         "[Default Applications]\naudio/x-wav=qor-player.desktop;\naudio/wav=qor-player.desktop;\n"
         "\n[Added "
         "Associations]\naudio/x-wav=qor-player.desktop;\naudio/wav=qor-player.desktop;\n"},
        {"another program's choice kept after ours",
         "# mine\n[Default Applications]\naudio/x-wav=vlc.desktop;\naudio/wav=vlc.desktop\n"
         "text/plain=gedit.desktop;\n\n[Added Associations]\naudio/x-wav=vlc.desktop;mpv.desktop;"
         "\naudio/wav=vlc.desktop;\n[Other]\nkey = value\n",
         "# mine\n[Default Applications]\naudio/x-wav=qor-player.desktop;vlc.desktop;\n"
         "audio/wav=qor-player.desktop;vlc.desktop;\ntext/plain=gedit.desktop;\n\n"
         "[Added Associations]\naudio/x-wav=qor-player.desktop;vlc.desktop;mpv.desktop;\n"
         "audio/wav=qor-player.desktop;vlc.desktop;\n[Other]\nkey = value\n"},
        {"ours moved up, once; the removed list lets go of us",
         "[Default Applications]\r\naudio/x-wav=vlc.desktop;qor-player.desktop;\r\n"
         "[Removed Associations]\r\naudio/wav=qor-player.desktop;\r\naudio/x-wav=a.desktop;"
         "qor-player.desktop;\r\n",
         "[Default Applications]\r\naudio/x-wav=qor-player.desktop;vlc.desktop;\r\n"
         "audio/wav=qor-player.desktop;\n"
         "[Removed Associations]\r\naudio/x-wav=a.desktop;\r\n"
         "\n[Added "
         "Associations]\naudio/x-wav=qor-player.desktop;\naudio/wav=qor-player.desktop;\n"},
        {"already done: not a byte changes",
         "[Default Applications]\naudio/x-wav=qor-player.desktop;vlc.desktop;\n"
         "audio/wav=qor-player.desktop;\n[Added Associations]\naudio/x-wav=qor-player.desktop;\n"
         "audio/wav=qor-player.desktop;\n",
         "[Default Applications]\naudio/x-wav=qor-player.desktop;vlc.desktop;\n"
         "audio/wav=qor-player.desktop;\n[Added Associations]\naudio/x-wav=qor-player.desktop;\n"
         "audio/wav=qor-player.desktop;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // toStdString makes a failure print both files as text.
        const QByteArray after = mimeapps::associate(c.before, kWav, kOurs);
        EXPECT_EQ(after.toStdString(), c.associated.toStdString());
        // Idempotence matters because the same file may be associated again each time the player
        // is set as the default.
        EXPECT_EQ(mimeapps::associate(after, kWav, kOurs), after);
    }
}

// Release undoes associate only partly. The line that associate took out of Removed Associations
// does not come back, so the expected file is others without that line.
TEST(MimeApps, ReleaseTakesOnlyOursOff) {
    const QByteArray others =
        "# kept\n[Default Applications]\naudio/x-wav=vlc.desktop;\naudio/wav=mpv.desktop;\n"
        "[Added Associations]\naudio/x-wav=vlc.desktop;\n[Removed Associations]\n"
        "audio/x-wav=qor-player.desktop;\n";
    // What we added comes off and the file is again what it was.
    EXPECT_EQ(
        mimeapps::release(mimeapps::associate(others, kWav, kOurs), kWav, kOurs).toStdString(),
        QByteArray("# kept\n[Default Applications]\naudio/x-wav=vlc.desktop;\n"
                   "audio/wav=mpv.desktop;\n[Added Associations]\naudio/x-wav=vlc.desktop;\n"
                   "[Removed Associations]\n")
            .toStdString());
    // Nothing of ours: not a byte changes, not even the removed list of another's.
    EXPECT_EQ(mimeapps::release(others, kWav, kOurs), others);
    // A key with nothing else goes; a neighbour's entry with our name in it stays.
    EXPECT_EQ(mimeapps::release("[Default Applications]\naudio/wav= qor-player.desktop ;\n"
                                "audio/x-wav=my-qor-player.desktop;\n",
                                kWav, kOurs)
                  .toStdString(),
              "[Default Applications]\naudio/x-wav=my-qor-player.desktop;\n");
}

// The file holds NULs, invalid UTF-8, 2 MiB of filler, an unclosed section header, empty keys and
// a last line without a newline.
TEST(MimeApps, DamagedFileKeepsEveryByteWeDoNotChange) {
    QByteArray damaged("\x00\xff\xfe binary\n\xc3\x28 invalid utf-8 = [x]\n", 33);
    damaged += QByteArray(2 * 1024 * 1024, 'x');
    damaged += "\n[Default Applications\naudio/x-wav=\xff\xfe;vlc.desktop;\n[]\n=\n;;;\naudio/wav";
    const QByteArray associated = mimeapps::associate(damaged, kWav, kOurs);
    // Associate may only append, so every damaged byte stays in place in front of what it adds.
    EXPECT_TRUE(associated.startsWith(damaged));
    // Only the appended section yields an audio/wav entry, and that entry is ours alone.
    EXPECT_EQ(mimeapps::entries(associated, mimeapps::kDefaultApplications, "audio/wav"),
              QList<QByteArray>{kOurs});
    // With nothing of ours in the file, release returns it byte for byte.
    EXPECT_EQ(mimeapps::release(damaged, kWav, kOurs), damaged);
    const QByteArray released = mimeapps::release(associated, kWav, kOurs);
    // Release of the associated file takes off what was appended and again leaves the damaged
    // prefix intact.
    EXPECT_TRUE(released.startsWith(damaged));
    EXPECT_TRUE(mimeapps::entries(released, mimeapps::kDefaultApplications, "audio/wav").isEmpty());
}

} // namespace
