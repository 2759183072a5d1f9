/*
 * Shows and edits the ID3 tags of one MP3 file in a tool window with a summary page, a lyrics page
 * and an editable page each for ID3v1 and ID3v2. open keeps the file's path, its track list and
 * its row, then read fills every page from one reading of the file; retranslate sets the captions
 * each time the window is shown. save turns the pages into a save request, writes it, rebuilds the
 * list's entry for the file and reads the file again. Copying tags between the versions and saving
 * the picture also work on the file, and messages show without a nested loop, one box at a time.
 */
#include "ui/tageditorwindow.h"

#include "core/atomicsave.h"
#include "core/language.h"
#include "core/readonlymedium.h"
#include "platform/filemanager.h"
#include "playback/trackinformation.h"
#include "playlist/entry.h"
#include "playlist/filetags.h"
#include "playlist/tracklist.h"
#include "tags/languagenames.h"
#include "widgets/runstring.h"
#include "widgets/skinwindowframe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qor {

namespace {

// The client area, below the skin's title bar.
constexpr QSize kSize{545, 366 + SkinWindowFrame::kTitleHeight};
constexpr int kTitleWidth = 365;
constexpr int kArtistWidth = 350;
// read uses this for the artist and album lines when a picture is shown, which leaves room for it
// in the grid's third column.
constexpr int kArtistWidthBesidePicture = 175;
constexpr int kPictureSize = 190;
const QString kEditorTitle = QStringLiteral("QOR Quick Tag Editor");
// A picture frame that names a file instead of holding the picture.
const QString kLinkedPicture = QStringLiteral("-->");

// A right-aligned caption without text: retranslate sets the texts, except for the "#" captions,
// which get theirs where they are made.
QLabel* caption(QWidget* page) {
    auto* label = new QLabel(page);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Editable, so a genre outside the list can be typed. NoInsert keeps typed text out of the list,
// while currentText still carries it into the save request.
QComboBox* genreBox(QWidget* page) {
    auto* box = new QComboBox(page);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(tags::genreNames());
    box->setMaxVisibleItems(20);
    return box;
}

// Tab moves on to the next field instead of going into the comment.
QPlainTextEdit* commentBox(QWidget* page) {
    auto* box = new QPlainTextEdit(page);
    box->setTabChangesFocus(true);
    box->setMinimumHeight(36);
    return box;
}

// Saving and copying write a copy of the file and read it back: on a large file that takes a
// while, and the window does not answer meanwhile.
class WaitCursor {
public:
    // The destructor restores the cursor on every way out of the scope; save and copyTags close
    // that scope before a message box opens.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Keeps the start of a long text in view, not its end.
void setLine(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    edit->setCursorPosition(0);
}

} // namespace

TForm8::TForm8(const skin::SkinManager& skins, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_pathField(new QLineEdit(this))
    , m_locate(new QToolButton(this))
    , m_pages(new QTabWidget(this))
    , m_savePicture(new QAction(this)) {
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(kEditorTitle);

    m_pathField->setReadOnly(true);
    m_locate->setText(QStringLiteral("..."));
    // Does nothing until open has given the window a file.
    connect(m_locate, &QToolButton::clicked, this, [this] {
        if (!m_path.isEmpty())
            showInFileManager(m_path);
    });
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pathField);
    pathRow->addWidget(m_locate);

    // open selects a page by index through Basic, so the pages are added in this order.
    m_pages->addTab(buildBasicPage(), QStringLiteral("Basic"));
    m_pages->addTab(buildLyricsPage(), QStringLiteral("Lyrics"));
    m_pages->addTab(buildId3v1Page(), QStringLiteral("ID3v1"));
    m_pages->addTab(buildId3v2Page(), QStringLiteral("ID3v2"));

    // Made after the pages' fields, so the keyboard reaches them in that order.
    m_save = new QPushButton(this);
    m_close = new QPushButton(this);
    connect(m_save, &QPushButton::clicked, this, &TForm8::save);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_save);
    buttonRow->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addLayout(pathRow);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttonRow);
    // The size is fixed, and kSize includes the skin's title bar.
    setFixedSize(kSize);
    SkinWindowFrame::attach(*this, skins, QStringLiteral("TAGS_TITLE"), false);
}

QWidget* TForm8::buildBasicPage() {
    auto* page = new QWidget;
    BasicPage& b = m_basic;
    b.titleCaption = caption(page);
    b.artistCaption = caption(page);
    b.albumCaption = caption(page);
    b.genreCaption = caption(page);
    b.yearCaption = caption(page);
    b.durationCaption = caption(page);
    b.qualityCaption = caption(page);
    b.sizeCaption = caption(page);
    // One text line plus a small margin, the same height for all three run strings.
    const int lineHeight = fontMetrics().height() + 4;
    for (TQORRunString** row : {&b.title, &b.artist, &b.album}) {
        *row = new TQORRunString(page);
        (*row)->setFixedHeight(lineHeight);
    }
    // The title keeps this width for every file: it lies in row 0, above the picture, while read
    // narrows artist and album beside the picture.
    b.title->setFixedWidth(kTitleWidth);
    b.artist->setFixedWidth(kArtistWidth);
    b.album->setFixedWidth(kArtistWidth);
    for (QLabel** value : {&b.genre, &b.year, &b.duration, &b.quality, &b.size}) {
        *value = new QLabel(page);
        (*value)->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    b.picture = new QLabel(page);
    b.picture->setFixedSize(kPictureSize, kPictureSize);
    b.picture->setScaledContents(true);
    // A right click offers the save action, which read hides when there is no picture it can
    // write.
    b.picture->setContextMenuPolicy(Qt::ActionsContextMenu);
    b.picture->addAction(m_savePicture);
    // Stays hidden until read finds a picture.
    b.picture->hide();
    connect(m_savePicture, &QAction::triggered, this, &TForm8::savePicture);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->addWidget(b.titleCaption, 0, 0);
    grid->addWidget(b.title, 0, 1, 1, 2, Qt::AlignLeft);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {b.artistCaption, b.artist}, {b.albumCaption, b.album},       {b.genreCaption, b.genre},
        {b.yearCaption, b.year},     {b.durationCaption, b.duration}, {b.qualityCaption, b.quality},
        {b.sizeCaption, b.size},
    };
    int row = 1;
    for (const auto& [label, value] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(value, row, 1, Qt::AlignLeft);
        ++row;
    }
    // After the loop row is 8. The picture spans rows 1 to 7 in column 2, and row 8 takes the
    // spare height so the rows stay at the top.
    grid->addWidget(b.picture, 1, 2, row - 1, 1, Qt::AlignRight | Qt::AlignTop);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

QWidget* TForm8::buildLyricsPage() {
    auto* page = new QWidget;
    LyricsPage& l = m_lyrics;
    l.languageCaption = caption(page);
    l.descriptionCaption = caption(page);
    l.language = new QComboBox(page);
    // Each item shows the name and holds the code as its data, which setLyricsLanguage searches
    // and request reads back.
    for (const tags::LanguageName& language : tags::iso639Languages())
        l.language->addItem(language.name, language.code);
    l.language->setMaxVisibleItems(20);
    l.description = new QLineEdit(page);
    l.text = new QPlainTextEdit(page);
    auto* grid = new QGridLayout(page);
    grid->addWidget(l.languageCaption, 0, 0);
    grid->addWidget(l.language, 0, 1);
    grid->addWidget(l.descriptionCaption, 1, 0);
    grid->addWidget(l.description, 1, 1);
    grid->addWidget(l.text, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget* TForm8::buildId3v1Page() {
    auto* page = new QWidget;
    TagCaptions& c = m_v1Captions;
    for (QLabel** label : {&c.title, &c.artist, &c.album, &c.genre, &c.year, &c.comment})
        *label = caption(page);
    m_v1.title = new QLineEdit(page);
    m_v1.artist = new QLineEdit(page);
    m_v1.album = new QLineEdit(page);
    // What the 128-byte tag holds.
    for (QLineEdit* edit : {m_v1.title, m_v1.artist, m_v1.album})
        edit->setMaxLength(30);
    m_v1.genre = genreBox(page);
    m_v1.year = new QLineEdit(page);
    m_v1.year->setMaxLength(4);
    m_v1.track = new QSpinBox(page);
    // A track number held in one byte.
    m_v1.track->setRange(0, 255);
    m_v1.comment = commentBox(page);
    m_v1.remove = new QCheckBox(page);
    m_v1.copy = new QPushButton(page);
    connect(m_v1.copy, &QPushButton::clicked, this, [this] { copyTags(tags::copyId3v1ToId3v2); });

    // Year and track share column 3 of row 2, with a "#" caption between them.
    auto* yearAndTrack = new QHBoxLayout;
    yearAndTrack->addWidget(m_v1.year, 1);
    auto* number = caption(page);
    number->setText(QStringLiteral("#"));
    yearAndTrack->addWidget(number);
    yearAndTrack->addWidget(m_v1.track, 1);

    auto* grid = new QGridLayout(page);
    grid->addWidget(c.title, 0, 0);
    grid->addWidget(m_v1.title, 0, 1, 1, 3);
    grid->addWidget(c.artist, 1, 0);
    grid->addWidget(m_v1.artist, 1, 1);
    grid->addWidget(c.album, 1, 2);
    grid->addWidget(m_v1.album, 1, 3);
    grid->addWidget(c.genre, 2, 0);
    grid->addWidget(m_v1.genre, 2, 1);
    grid->addWidget(c.year, 2, 2);
    grid->addLayout(yearAndTrack, 2, 3);
    grid->addWidget(c.comment, 3, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_v1.comment, 3, 1, 1, 3);
    grid->addWidget(m_v1.remove, 4, 1);
    grid->addWidget(m_v1.copy, 4, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TForm8::buildId3v2Page() {
    auto* page = new QWidget;
    TagCaptions& c = m_v2Captions;
    for (QLabel** label : {&c.title, &c.artist, &c.album, &c.genre, &c.year, &c.comment})
        *label = caption(page);
    m_versionCaption = caption(page);
    m_linkCaption = caption(page);
    m_composerCaption = caption(page);
    m_copyrightCaption = caption(page);
    m_encoderCaption = caption(page);
    m_v2.version = new QLabel(page);
    for (QLineEdit** edit : {&m_v2.title, &m_v2.artist, &m_v2.album, &m_v2.year, &m_v2.track,
                             &m_v2.link, &m_v2.composer, &m_v2.copyright, &m_v2.encoder})
        *edit = new QLineEdit(page);
    m_v2.genre = genreBox(page);
    m_v2.comment = commentBox(page);
    m_v2.remove = new QCheckBox(page);
    m_v2.copy = new QPushButton(page);
    connect(m_v2.copy, &QPushButton::clicked, this, [this] { copyTags(tags::copyId3v2ToId3v1); });
    auto* number = caption(page);
    number->setText(QStringLiteral("#"));

    auto* grid = new QGridLayout(page);
    grid->addWidget(m_versionCaption, 0, 0);
    grid->addWidget(m_v2.version, 0, 1);
    grid->addWidget(number, 0, 2);
    grid->addWidget(m_v2.track, 0, 3);
    grid->addWidget(c.title, 1, 0);
    grid->addWidget(m_v2.title, 1, 1, 1, 3);
    const std::array<std::pair<QLabel*, QWidget*>, 8> pairs{{
        {c.artist, m_v2.artist},
        {c.album, m_v2.album},
        {c.genre, m_v2.genre},
        {c.year, m_v2.year},
        {m_linkCaption, m_v2.link},
        {m_composerCaption, m_v2.composer},
        {m_copyrightCaption, m_v2.copyright},
        {m_encoderCaption, m_v2.encoder},
    }};
    // Two pairs go to a row, starting at row 2: i / 2 picks the row and i % 2 the half. Composer,
    // at i = 5, lands in row 4, with its caption in column 2 and its edit in column 3; the comment
    // follows in row 6.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const int row = 2 + int(i / 2);
        const int column = int(i % 2) * 2;
        grid->addWidget(pairs[i].first, row, column);
        grid->addWidget(pairs[i].second, row, column + 1);
    }
    grid->addWidget(c.comment, 6, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(m_v2.comment, 6, 1, 1, 3);
    grid->addWidget(m_v2.remove, 7, 1);
    grid->addWidget(m_v2.copy, 7, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);
    return page;
}

// Called on every show, so a language changed while the window was hidden appears the next time it
// opens.
void TForm8::retranslate() {
    const LanguageFile language;
    using namespace texts;
    m_save->setText(language.text(Main::Save));
    m_close->setText(language.text(Tags::Close));
    m_savePicture->setText(language.text(Main::Save));
    const QString title = language.text(Tags::Title);
    const QString artist = language.text(Tags::Artist);
    const QString album = language.text(Tags::Album);
    const QString genre = language.text(Tags::Genre);
    const QString year = language.text(Tags::Year);
    const QString comments = language.text(Tags::Comments);
    m_basic.titleCaption->setText(title);
    m_basic.artistCaption->setText(artist);
    m_basic.albumCaption->setText(album);
    m_basic.genreCaption->setText(genre);
    m_basic.yearCaption->setText(year);
    m_basic.durationCaption->setText(language.text(Tags::Duration));
    m_basic.qualityCaption->setText(language.text(Tags::Quality));
    m_basic.sizeCaption->setText(language.text(Tags::FileSize));
    m_lyrics.languageCaption->setText(language.text(Tags::Language));
    m_lyrics.descriptionCaption->setText(language.text(Tags::Description));
    // Both tag pages use the same captions for the fields they share.
    for (TagCaptions* c : {&m_v1Captions, &m_v2Captions}) {
        c->title->setText(title);
        c->artist->setText(artist);
        c->album->setText(album);
        c->genre->setText(genre);
        c->year->setText(year);
        c->comment->setText(comments);
    }
    m_versionCaption->setText(language.text(Tags::TagVersion));
    m_linkCaption->setText(language.text(Tags::Link));
    m_composerCaption->setText(language.text(Tags::Composer));
    m_copyrightCaption->setText(language.text(Tags::Copyright));
    m_encoderCaption->setText(language.text(Tags::Encoder));
    m_v1.remove->setText(language.text(Tags::RemoveTag));
    m_v2.remove->setText(language.text(Tags::RemoveTag));
    m_v1.copy->setText(language.text(Tags::CopyToID3v2));
    m_v2.copy->setText(language.text(Tags::CopyToID3v1));
}

// The path, list and row are kept for save and rebuildEntry. The pages are read before the window
// shows, and it is centred only when hidden, so a window left open keeps its place for the next
// file.
void TForm8::open(const QString& path, TrackList* list, qsizetype row) {
    m_path = path;
    m_list = list;
    m_row = row;
    m_pages->setCurrentIndex(Basic);
    read();
    if (!isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    show();
    raise();
    activateWindow();
}

void TForm8::showEvent(QShowEvent* event) {
    retranslate();
    QWidget::showEvent(event);
}

// closed is emitted only for an accepted close, so a close that was ignored emits nothing.
void TForm8::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

// Fills every page from one reading of the file; anything typed and not yet saved is replaced.
void TForm8::read() {
    const tags::Mp3Tags file = tags::readMp3Tags(m_path);
    setLine(m_pathField, m_path);
    // The removal checks start clear for each file, so a choice made for the previous file does
    // not carry over.
    m_v1.remove->setChecked(false);
    m_v2.remove->setChecked(false);

    // A file without ID3v2 fills its page and the lyrics with empty fields.
    fillId3v2(file.id3v2.value_or(tags::Id3v2Fields{}));
    m_v2.version->setText(file.versionLabel);
    const tags::Lyrics lyrics = file.id3v2 ? file.id3v2->lyrics : tags::Lyrics{};
    setLyricsLanguage(lyrics.language);
    setLine(m_lyrics.description, lyrics.description);
    m_lyrics.text->setPlainText(lyrics.text);

    // A picture is taken only from an ID3v2 tag.
    m_pictureData = file.id3v2 ? file.picture : std::nullopt;
    QLabel* picture = m_basic.picture;
    if (m_pictureData) {
        QPixmap pixmap;
        // Data that does not decode leaves a null pixmap: the label shows empty, still with its
        // hint.
        pixmap.loadFromData(m_pictureData->data);
        picture->setPixmap(pixmap);
        picture->setToolTip(tags::pictureHint(*m_pictureData));
    } else {
        picture->clear();
        picture->setToolTip(QString());
    }
    picture->setVisible(bool(m_pictureData));
    // Saving is offered only for picture bytes held in the tag, since a linked picture's frame
    // names a file instead.
    m_savePicture->setVisible(m_pictureData && !m_pictureData->data.isEmpty() &&
                              m_pictureData->mimeType != kLinkedPicture);
    const int width = m_pictureData ? kArtistWidthBesidePicture : kArtistWidth;
    m_basic.artist->setFixedWidth(width);
    m_basic.album->setFixedWidth(width);

    fillId3v1(file.id3v1.value_or(tags::Id3v1Fields{}));
    // Filled last, after the edit pages, from what the file holds.
    showSummary(file);
}

void TForm8::showSummary(const tags::Mp3Tags& file) {
    const tags::Summary summary = tags::summaryOf(file);
    m_basic.title->setText(summary.title);
    m_basic.artist->setText(summary.artist);
    m_basic.album->setText(summary.album);
    m_basic.genre->setText(summary.genre);
    m_basic.year->setText(summary.year);
    m_basic.duration->setText(summary.duration);
    m_basic.quality->setText(summary.quality);
    // Empty for a file that does not exist.
    m_basic.size->setText(file.exists ? trackinfo::sizeText(file.fileSize) : QString());
}

void TForm8::fillId3v1(const tags::Id3v1Fields& fields) {
    setLine(m_v1.title, fields.title);
    setLine(m_v1.artist, fields.artist);
    setLine(m_v1.album, fields.album);
    m_v1.genre->setEditText(fields.genre);
    setLine(m_v1.year, fields.year);
    m_v1.track->setValue(fields.track);
    m_v1.comment->setPlainText(fields.comment);
}

void TForm8::fillId3v2(const tags::Id3v2Fields& fields) {
    setLine(m_v2.title, fields.title);
    setLine(m_v2.artist, fields.artist);
    setLine(m_v2.album, fields.album);
    m_v2.genre->setEditText(fields.genre);
    setLine(m_v2.year, fields.year);
    setLine(m_v2.track, fields.track);
    setLine(m_v2.link, fields.link);
    setLine(m_v2.composer, fields.composer);
    setLine(m_v2.copyright, fields.copyright);
    setLine(m_v2.encoder, fields.encoder);
    m_v2.comment->setPlainText(fields.comment);
}

// Remembers the code as the file holds it and the row that shows it, so request writes that exact
// code back unless the user picks another row. A tag holding "deu" selects the "ger" row, and if
// it is saved unchanged it keeps "deu".
void TForm8::setLyricsLanguage(const QString& code) {
    QComboBox* box = m_lyrics.language;
    m_lyricsCode = code;
    m_lyricsIndex = -1;
    // A code the list does not know was added for the file before; it goes.
    const qsizetype known = tags::iso639Languages().size();
    while (box->count() > known)
        box->removeItem(box->count() - 1);
    if (code.isEmpty()) {
        // No row is selected and m_lyricsIndex stays -1, so request writes the empty code back for
        // as long as the box stays unselected.
        box->setCurrentIndex(-1);
        return;
    }
    // The list holds the bibliographic codes ("ger"); a tag may hold the terminological one
    // ("deu") of the same language.
    int index = box->findData(tags::languageCode(tags::languageName(code)));
    if (index < 0) {
        // An unknown code gets its own item, holding the code itself, so it survives a save
        // unchanged.
        box->addItem(tags::languageName(code), code);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
    m_lyricsIndex = index;
}

QStringList TForm8::summaryRows() const {
    return {m_basic.title->text(),   m_basic.artist->text(), m_basic.album->text(),
            m_basic.genre->text(),   m_basic.year->text(),   m_basic.duration->text(),
            m_basic.quality->text(), m_basic.size->text()};
}

tags::SaveRequest TForm8::request() const {
    tags::SaveRequest request;
    request.removeId3v1 = m_v1.remove->isChecked();
    request.removeId3v2 = m_v2.remove->isChecked();
    // A removed tag's fields read empty, as its page does once the tag has gone.
    if (!request.removeId3v1) {
        tags::Id3v1Fields& v1 = request.id3v1;
        v1.title = m_v1.title->text();
        v1.artist = m_v1.artist->text();
        v1.album = m_v1.album->text();
        v1.genre = m_v1.genre->currentText();
        v1.year = m_v1.year->text();
        v1.comment = m_v1.comment->toPlainText();
        v1.track = m_v1.track->value();
    }
    if (!request.removeId3v2) {
        tags::Id3v2Fields& v2 = request.id3v2;
        v2.title = m_v2.title->text();
        v2.artist = m_v2.artist->text();
        v2.album = m_v2.album->text();
        v2.genre = m_v2.genre->currentText();
        v2.year = m_v2.year->text();
        v2.track = m_v2.track->text();
        v2.link = m_v2.link->text();
        v2.composer = m_v2.composer->text();
        v2.copyright = m_v2.copyright->text();
        v2.encoder = m_v2.encoder->text();
        v2.comment = m_v2.comment->toPlainText();
        const QComboBox* language = m_lyrics.language;
        // Uses the remembered code while the row set by read is still selected; otherwise it uses
        // the code that the chosen row holds.
        v2.lyrics.language = language->currentIndex() == m_lyricsIndex
                                 ? m_lyricsCode
                                 : language->currentData().toString();
        v2.lyrics.description = m_lyrics.description->text();
        v2.lyrics.text = m_lyrics.text->toPlainText();
    }
    return request;
}

void TForm8::save() {
    if (m_path.isEmpty())
        return;
    const LanguageFile language;
    // The write goes to a link's target; a link that leads nowhere has only its own folder.
    const QFileInfo file(m_path);
    if (isReadOnlyMedium(file.exists() ? file.canonicalPath() : file.absolutePath())) {
        tell(QMessageBox::Warning, language.text(texts::Playlist::UnableToSave));
        return;
    }
    bool saved = false;
    {
        // The cursor is restored when this scope ends, before any message box below opens.
        const WaitCursor wait;
        saved = tags::saveMp3Tags(m_path, request()) == tags::SaveResult::Saved;
        // Runs whether or not the save worked, so the list's entry matches what the file holds
        // now.
        rebuildEntry();
        // After a failed save the pages keep what the user typed, to try again.
        if (saved)
            read();
        else
            showSummary(tags::readMp3Tags(m_path));
    }
    if (!saved) {
        tell(QMessageBox::Information, language.text(texts::Playlist::CantSaveTag) + u'\n' +
                                           language.text(texts::Playlist::FileBusyOrInUse));
    }
}

// Finds the list row that shows this file and replaces its entry. If the window opened on row 5
// and two rows above have since been removed, row 5 fails the check, the scan finds the file at
// row 3, and m_row keeps 3 for later saves. A file listed twice matches its first row.
void TForm8::rebuildEntry() {
    TrackList* list = m_list;
    if (!list)
        return;
    // The list may have changed since the window opened: the entry is looked for by its
    // file, at its row first.
    const auto holdsFile = [&](qsizetype row) {
        return row >= 0 && row < list->size() && entry::playedPath(list->entry(row)) == m_path;
    };
    if (!holdsFile(m_row)) {
        m_row = -1;
        for (qsizetype row = 0; row < list->size(); ++row) {
            if (holdsFile(row)) {
                m_row = row;
                break;
            }
        }
        // The file is no longer in the list, so nothing is replaced.
        if (m_row < 0)
            return;
    }
    // The entry is replaced by what ReadTags_Open builds from the file as it is after the save
    // attempt.
    list->replace(m_row, ReadTags_Open(m_path));
}

// copy works on the file and reports whether it succeeded. read then refills every page from the
// file, so edits not yet saved are replaced by what the file holds after the copy, whether or not
// it worked.
void TForm8::copyTags(bool (*copy)(const QString& path)) {
    if (m_path.isEmpty())
        return;
    bool copied = false;
    {
        const WaitCursor wait;
        copied = copy(m_path);
        read();
    }
    if (!copied)
        tell(QMessageBox::Critical, uiText(texts::Tags::CouldNotCopyTags));
}

void TForm8::savePicture() {
    // The same test that hides the save action in read.
    if (!m_pictureData || m_pictureData->data.isEmpty() ||
        m_pictureData->mimeType == kLinkedPicture)
        return;
    // The dialog does not wait: what it writes is the picture of now, whatever the window
    // shows by the time a file is chosen.
    const QByteArray data = m_pictureData->data;
    auto* dialog = new QFileDialog(this, uiText(texts::Tags::SaveAlbumPicture),
                                   QFileInfo(m_path).absolutePath());
    // The dialog frees itself when closed, and it starts in the file's folder.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    const QStringList filters{
        QStringLiteral("CompuServe GIF Image (*.gif)"),
        QStringLiteral("JPEG Image File (*.jpg)"),
        QStringLiteral("JPEG Image File (*.jpeg)"),
        QStringLiteral("Bitmaps (*.bmp)"),
        QStringLiteral("Icons (*.ico)"),
    };
    dialog->setNameFilters(filters);
    dialog->setDefaultSuffix(QStringLiteral("jpeg"));
    // The filter follows the picture's type: "image/png", which is neither gif nor bitmap, selects
    // the .jpeg filter, filters[2].
    const QString mime = m_pictureData->mimeType.toLower();
    if (mime.contains(u"gif"))
        dialog->selectNameFilter(filters[0]);
    else if (mime.contains(u"bmp") || mime.contains(u"bitmap"))
        dialog->selectNameFilter(filters[3]);
    else
        dialog->selectNameFilter(filters[2]);
    connect(dialog, &QFileDialog::fileSelected, this, [this, data](const QString& file) {
        if (!saveAtomically(file, data))
            tell(QMessageBox::Warning, uiText(texts::Tags::CantSavePicture) + u'\n' + file);
    });
    // open returns at once; fileSelected later writes the bytes captured above.
    dialog->open();
}

QMessageBox* TForm8::message() const {
    return m_message;
}

// Closes the box from an earlier call first, so only one shows at a time. Each box deletes itself
// when closed, and the icon number is cast to QMessageBox::Icon.
void TForm8::tell(int icon, const QString& text) {
    // Without a nested event loop: a command the box would let run meanwhile finds nothing
    // half done.
    if (m_message)
        m_message->close();
    auto* box = new QMessageBox(QMessageBox::Icon(icon), kEditorTitle, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    m_message = box;
}

} // namespace qor
