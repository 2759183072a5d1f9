/*
 * Checks the command-line parser, the record it is encoded into for a copy of the player that is
 * already running, and the decoding of such records. Each row of the first table goes through
 * parseCommandLine, and its flags, home, arguments and error are compared. Encoding resolves
 * relative names against a given folder and marks the record with a leading letter. Decoding reads
 * that letter back and rejects records that cannot hold a path.
 */
#include "core/commandline.h"
#include "core/filecommand.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(CommandLine, OptionsAndArguments) {
    struct Case {
        QStringList args;
        bool help, version;
        QString home;
        QStringList rest;
        bool addOnly;
        bool error;
    };
    // "/d" or "/D" sets addOnly only when it follows a file, and alone it is a plain argument.
    // "--" ends the options, so "--help" becomes a file. "--home" with no value, or with an empty
    // one, is an error.
    const Case cases[] = {
        {{}, false, false, {}, {}, false, false},
        {{"--help"}, true, false, {}, {}, false, false},
        {{"-h"}, true, false, {}, {}, false, false},
        {{"--version"}, false, true, {}, {}, false, false},
        {{"--home", "/p", "a.mp3"}, false, false, "/p", {"a.mp3"}, false, false},
        {{"--home=/p"}, false, false, "/p", {}, false, false},
        {{"a.mp3", "/d"}, false, false, {}, {"a.mp3", "/d"}, true, false},
        {{"a.mp3", "/D"}, false, false, {}, {"a.mp3", "/D"}, true, false},
        {{"a.mp3", "x"}, false, false, {}, {"a.mp3", "x"}, false, false},
        {{"/d"}, false, false, {}, {"/d"}, false, false},
        {{"--", "--help"}, false, false, {}, {"--help"}, false, false},
        {{"--home"}, false, false, {}, {}, false, true},
        {{"--home="}, false, false, {}, {}, false, true},
        {{"--bogus"}, false, false, {}, {}, false, true},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        const QString name = c.args.join(u' ');
        EXPECT_EQ(line.help, c.help) << qPrintable(name);
        EXPECT_EQ(line.version, c.version) << qPrintable(name);
        // Error rows are checked only for the flags and for a non-empty error text, since their
        // other fields are not compared.
        EXPECT_EQ(line.error.isEmpty(), !c.error) << qPrintable(name);
        if (!c.error) {
            EXPECT_EQ(line.home, c.home) << qPrintable(name);
            EXPECT_EQ(line.arguments, c.rest) << qPrintable(name);
            EXPECT_EQ(line.addOnly(), c.addOnly) << qPrintable(name);
        }
    }
}

TEST(FileCommand, RecordForTheRunningCopy) {
    // Parses, then encodes against /home/u/music as the current folder: "../x/b.mp3" becomes
    // /home/u/x/b.mp3. The "/D" switch turns the leading o into d, no argument gives an empty
    // record, and a URL passes unchanged.
    const auto record = [](QStringList args) {
        return encodeFileCommand(parseCommandLine(args), QStringLiteral("/home/u/music"));
    };
    EXPECT_EQ(record({}), QByteArray());
    EXPECT_EQ(record({"/a/b.mp3"}), QByteArray("o/a/b.mp3"));
    EXPECT_EQ(record({"b.mp3", "/D"}), QByteArray("d/home/u/music/b.mp3"));
    EXPECT_EQ(record({"../x/b.mp3", "other"}), QByteArray("o/home/u/x/b.mp3"));
    EXPECT_EQ(record({"http://radio:8000/live"}), QByteArray("ohttp://radio:8000/live"));
    // Non-ASCII names are carried as UTF-8 bytes after the letter.
    EXPECT_EQ(record({QStringLiteral(u"/м/трек.mp3")}),
              "o" + QStringLiteral(u"/м/трек.mp3").toUtf8());
}

TEST(FileCommand, DecodingDropsWhatCannotBeAPath) {
    const auto open = decodeFileCommand("o/a/b.mp3");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->fileName, QStringLiteral("/a/b.mp3"));
    EXPECT_FALSE(open->onlyUpdatePlaylist);

    const auto add = decodeFileCommand("d/a/b.mp3");
    ASSERT_TRUE(add);
    EXPECT_TRUE(add->onlyUpdatePlaylist);

    // Any other letter opens, as the original did.
    const auto other = decodeFileCommand("x/a");
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->onlyUpdatePlaylist);

    // An empty record, one with an embedded NUL, and one of kMaxFileCommandSize + 1 bytes in all
    // are refused. A record of exactly kMaxFileCommandSize bytes, the letter included, is taken.
    EXPECT_FALSE(decodeFileCommand(""));
    EXPECT_FALSE(decodeFileCommand(QByteArray("o/a\0b", 5)));
    EXPECT_FALSE(decodeFileCommand("o" + QByteArray(kMaxFileCommandSize, 'a')));
    EXPECT_TRUE(decodeFileCommand("o" + QByteArray(kMaxFileCommandSize - 1, 'a')));
}
