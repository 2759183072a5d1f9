#pragma once

#include "tags/mp3tags.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qor {

namespace skin {
class SkinManager;
}
class TQORRunString;
class TrackList;

// The quick tag editor of an MP3 file: a summary, the lyrics, and the ID3v1 and ID3v2 tags to
// edit, save, remove and copy into each other. It opens for one playlist entry and, after a
// save, rebuilds that entry from the file. One window, shown again for each file.
class TForm8 : public QWidget {
    Q_OBJECT
public:
    enum Page { Basic, Lyrics, Id3v1, Id3v2 };

    explicit TForm8(const skin::SkinManager& skins, QWidget* parent = nullptr);

    // Shows the file on the Basic page. The entry at row of list is the one a save rebuilds;
    // list may be null (nothing to rebuild).
    void open(const QString& path, TrackList* list, qsizetype row);

    const QString& path() const { return m_path; }

    // What the tests and the skin's style reach.
    QTabWidget* pages() const { return m_pages; }
    QLineEdit* pathField() const { return m_pathField; }
    QToolButton* locateButton() const { return m_locate; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* closeButton() const { return m_close; }
    // The summary's rows, top to bottom: title, artist, album, genre, year, duration, quality,
    // file size.
    QStringList summaryRows() const;
    TQORRunString* summaryTitle() const { return m_basic.title; }
    TQORRunString* summaryArtist() const { return m_basic.artist; }
    TQORRunString* summaryAlbum() const { return m_basic.album; }
    QLabel* picture() const { return m_basic.picture; }
    QAction* savePictureAction() const { return m_savePicture; }
    QComboBox* lyricsLanguage() const { return m_lyrics.language; }
    QLineEdit* lyricsDescription() const { return m_lyrics.description; }
    QPlainTextEdit* lyricsText() const { return m_lyrics.text; }

    struct Id3v1Page {
        QLineEdit* title;
        QLineEdit* artist;
        QLineEdit* album;
        QComboBox* genre;
        QLineEdit* year;
        QSpinBox* track;
        QPlainTextEdit* comment;
        QCheckBox* remove;
        QPushButton* copy;
    };
    struct Id3v2Page {
        QLabel* version;
        QLineEdit* title;
        QLineEdit* artist;
        QLineEdit* album;
        QComboBox* genre;
        QLineEdit* year;
        QLineEdit* track;
        QLineEdit* link;
        QLineEdit* composer;
        QLineEdit* copyright;
        QLineEdit* encoder;
        QPlainTextEdit* comment;
        QCheckBox* remove;
        QPushButton* copy;
    };
    const Id3v1Page& id3v1Page() const { return m_v1; }
    const Id3v2Page& id3v2Page() const { return m_v2; }

    // The message box the last command left open, if it is still open.
    QMessageBox* message() const;

public Q_SLOTS:
    void save();
    void savePicture();

Q_SIGNALS:
    // The window was closed (not merely hidden by the desktop).
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // A copy button: the copy written to the file, the pages read again, a box when it failed.
    void copyTags(bool (*copy)(const QString& path));

    QWidget* buildBasicPage();
    QWidget* buildLyricsPage();
    QWidget* buildId3v1Page();
    QWidget* buildId3v2Page();
    void retranslate();
    // Reads the file anew into every page.
    void read();
    void showSummary(const tags::Mp3Tags& file);
    void fillId3v1(const tags::Id3v1Fields& fields);
    void fillId3v2(const tags::Id3v2Fields& fields);
    void setLyricsLanguage(const QString& code);
    tags::SaveRequest request() const;
    // The remembered entry made anew from its file, where it still stands in its list.
    void rebuildEntry();
    void tell(int icon, const QString& text);

    QString m_path;
    QPointer<TrackList> m_list;
    qsizetype m_row = -1;
    std::optional<tags::Picture> m_pictureData;
    // The lyrics' language as the tag spells it, and where the list shows it: unless another
    // is chosen, a save keeps the tag's own spelling.
    QString m_lyricsCode;
    int m_lyricsIndex = -1;

    QLineEdit* m_pathField;
    QToolButton* m_locate;
    QTabWidget* m_pages;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QAction* m_savePicture;
    QPointer<QMessageBox> m_message;

    struct BasicPage {
        QLabel* titleCaption;
        QLabel* artistCaption;
        QLabel* albumCaption;
        QLabel* genreCaption;
        QLabel* yearCaption;
        QLabel* durationCaption;
        QLabel* qualityCaption;
        QLabel* sizeCaption;
        TQORRunString* title;
        TQORRunString* artist;
        TQORRunString* album;
        QLabel* genre;
        QLabel* year;
        QLabel* duration;
        QLabel* quality;
        QLabel* size;
        QLabel* picture;
    };
    struct LyricsPage {
        QLabel* languageCaption;
        QLabel* descriptionCaption;
        QComboBox* language;
        QLineEdit* description;
        QPlainTextEdit* text;
    };
    // The captions of the tag pages that take language texts.
    struct TagCaptions {
        QLabel* title;
        QLabel* artist;
        QLabel* album;
        QLabel* genre;
        QLabel* year;
        QLabel* comment;
    };
    BasicPage m_basic{};
    LyricsPage m_lyrics{};
    Id3v1Page m_v1{};
    Id3v2Page m_v2{};
    TagCaptions m_v1Captions{};
    TagCaptions m_v2Captions{};
    QLabel* m_versionCaption = nullptr;
    QLabel* m_linkCaption = nullptr;
    QLabel* m_composerCaption = nullptr;
    QLabel* m_copyrightCaption = nullptr;
    QLabel* m_encoderCaption = nullptr;
};

} // namespace qor
