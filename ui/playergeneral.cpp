/*
 * Builds the player's general options page: a combo box and spin boxes for the running string and
 * the taskbar title, and check boxes for the playlist and fade settings, each filled from the
 * stored configuration. Once filled, each control sends its changes two ways at once: to the main
 * window where the setting has a live effect, and to the option store. The free helpers lay out
 * indented field rows, wrap long check-box captions and fill the animation list. stillTaskbarTitle
 * gives the title the taskbar keeps when its scrolling is turned off during playback.
 */
#include "ui/playergeneral.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "options/optionstore.h"
#include "playback/playbackengine.h"
#include "playlist/entry.h"
#include "ui/mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace qor {

// Both artist and title give "Artist - Title"; with only one of them, plain concatenation yields
// that one alone, since the other is empty; with neither, the file name without its extension is
// used.
QString stillTaskbarTitle(const CurrentTrackRecord& track) {
    QString title;
    if (!track.Artist.isEmpty() && !track.Title.isEmpty())
        title = track.Artist + QStringLiteral(" - ") + track.Title;
    else if (!track.Artist.isEmpty() || !track.Title.isEmpty())
        title = track.Artist + track.Title;
    else
        title = entry::GetFileNameWOExt(entry::fileNameOf(track.FileName));
    // A net stream gets no length; a file gets " [" + Time + "]", so "Song" becomes "Song
    // [03:25]".
    if (!track.NetStream)
        title += QStringLiteral(" [") + track.Time + u']';
    return title;
}

// A 20-pixel indent, the field, a unit label only when unit is non-empty, then a stretch that
// keeps the field at its own width on the left.
QHBoxLayout* fieldRow(QWidget* field, const QString& unit) {
    auto* row = new QHBoxLayout;
    row->addSpacing(20);
    row->addWidget(field);
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit));
    row->addStretch();
    return row;
}

// A check box does not wrap its caption: a caption wider than the page is broken into lines
// at its blanks.
void wrapCaption(QCheckBox* box, int width) {
    // room is the width left for the text: the given width minus the indicator, the
    // indicator-to-text spacing and 4 more pixels.
    const QFontMetrics metrics = box->fontMetrics();
    const int room = width - box->style()->pixelMetric(QStyle::PM_IndicatorWidth) -
                     box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing) - 4;
    QStringList lines;
    // Greedy fill: a word joins the last line when the joined text still fits room, else it starts
    // a new line, so a single word wider than room stays whole on a line of its own. An empty
    // caption splits into one empty word and stays empty.
    for (const QString& word : box->text().split(u' ')) {
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + u' ' + word) <= room)
            lines.last() += u' ' + word;
        else
            lines << word;
    }
    box->setText(lines.join(u'\n'));
}

void fillRunStringAnimations(QComboBox* list, const LanguageFile& language) {
    using namespace texts;
    // The item index is the style number handed on as TQORRunStringStyle: 0 off, 1 from the top, 2
    // from the bottom, 3 random.
    list->addItems({language.text(Options::RSDisable), language.text(Options::RSTop),
                    language.text(Options::RSBottom), language.text(Options::RSRandom)});
}

TPlayerGeneral::TPlayerGeneral(const OptionsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_animation(new QComboBox)
    , m_speed(new QSpinBox)
    , m_taskbar(new QCheckBox)
    , m_taskbarSpeed(new QSpinBox)
    , m_checkPlaylist(new QCheckBox)
    , m_savePlaylist(new QCheckBox)
    , m_fading(new QCheckBox)
    , m_fadingBetweenTracks(new QCheckBox) {
    using namespace texts;
    const LanguageFile language;
    const QString msec = language.text(Options::Msec);
    fillRunStringAnimations(m_animation, language);
    m_speed->setRange(kSpeedMin, kSpeedMax);
    m_taskbarSpeed->setRange(kTaskbarSpeedMin, kTaskbarSpeedMax);
    m_taskbar->setText(language.text(Options::TaskbarRunString));
    m_checkPlaylist->setText(language.text(Options::PlaylistCheck));
    m_savePlaylist->setText(language.text(Options::SavePlaylist));
    m_fading->setText(language.text(Options::FadingEffect));
    m_fadingBetweenTracks->setText(language.text(Options::FadingEffectBetweenTracks));

    // Each caption above its field: the page is narrow and the captions are long.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(4);
    layout->addWidget(new QLabel(language.text(Options::RunStringAnim)));
    layout->addLayout(fieldRow(m_animation, QString()));
    layout->addWidget(new QLabel(language.text(Options::RunString)));
    layout->addLayout(fieldRow(m_speed, msec));
    // Wrapped before it is added, against the page width the options window gives.
    wrapCaption(m_taskbar, kPageWidth);
    layout->addWidget(m_taskbar);
    layout->addLayout(fieldRow(m_taskbarSpeed, msec));
    for (QCheckBox* box : {m_checkPlaylist, m_savePlaylist, m_fading, m_fadingBetweenTracks}) {
        wrapCaption(box, kPageWidth);
        layout->addWidget(box);
    }
    layout->addStretch();

    // Read after the layout is built and before any connect, so filling the controls stores
    // nothing and changes nothing in the main window.
    const IniDocument settings = config().load();
    // The stored index is read within 0 to 3, the four items of the list.
    m_animation->setCurrentIndex(
        settings.readIntegerInRange(setting::RunString::Animation, 3, 0, 3));
    // The spin boxes clamp stored speeds to the ranges set above: 20 to 1000 ms for the running
    // string, 95 to 1000 ms for the taskbar.
    m_speed->setValue(settings.readInteger(setting::RunString::Tag, 70));
    m_taskbar->setChecked(settings.readBool(setting::RunString::Taskbar, true));
    m_taskbarSpeed->setValue(settings.readInteger(setting::RunString::TaskbarSpeed, 200));
    // The taskbar speed matters only while taskbar scrolling is on, so the field follows the box;
    // taskbarClicked keeps them in step later.
    m_taskbarSpeed->setEnabled(m_taskbar->isChecked());
    m_checkPlaylist->setChecked(settings.readBool(setting::Playlist::CheckPlaylist, false));
    m_savePlaylist->setChecked(settings.readBool(setting::Playlist::SavePlaylist, true));
    m_fading->setChecked(settings.readBool(setting::FadingEffect::General, true));
    m_fadingBetweenTracks->setChecked(
        settings.readBool(setting::FadingEffect::BetweenTracks, true));

    // Connected once the controls show the settings: only the user's changes are stored.
    MainWindow* main = &m_context.mainWindow;
    // The index goes to the main window as a style and to the store as the plain number.
    connect(m_animation, &QComboBox::currentIndexChanged, this, [main](int item) {
        main->setRunStringStyle(TQORRunStringStyle(item));
        options::store(setting::RunString::Animation, item);
    });
    connect(m_speed, &QSpinBox::valueChanged, this, [main](int ms) {
        main->setRunStringSpeed(ms);
        options::store(setting::RunString::Tag, ms);
    });
    // The taskbar box has its own handler, since turning it off during playback also resets the
    // window title.
    connect(m_taskbar, &QCheckBox::clicked, this, &TPlayerGeneral::taskbarClicked);
    connect(m_taskbarSpeed, &QSpinBox::valueChanged, this, [main](int ms) {
        main->setTaskbarScrollInterval(ms);
        options::store(setting::RunString::TaskbarSpeed, ms);
    });
    // Each of the four plain boxes stores its own key; clicked fires on a user's click, not on the
    // setChecked calls above.
    for (const auto& [box, key] : {std::pair{m_checkPlaylist, setting::Playlist::CheckPlaylist},
                                   {m_savePlaylist, setting::Playlist::SavePlaylist},
                                   {m_fading, setting::FadingEffect::General},
                                   {m_fadingBetweenTracks, setting::FadingEffect::BetweenTracks}})
        connect(box, &QCheckBox::clicked, this,
                [key](bool ticked) { options::store(key, ticked); });
}

// Apart from the store and the speed field, only the main window during playback is touched:
// unticking stops the scrolling and sets the still title of the current track, and ticking starts
// the scrolling unless playback is paused.
void TPlayerGeneral::taskbarClicked(bool ticked) {
    m_taskbarSpeed->setEnabled(ticked);
    const PlaybackEngine& engine = m_context.engine;
    MainWindow* main = &m_context.mainWindow;
    if (engine.isPlaying()) {
        if (!ticked) {
            main->setTaskbarScrolling(false);
            main->setApplicationTitle(stillTaskbarTitle(main->currentTrack()));
        } else if (!engine.isPaused()) {
            // A paused title stands still; playing on starts it by the stored setting.
            main->setTaskbarScrolling(true);
        }
    }
    // Stored in every case, whether anything plays or not.
    options::store(setting::RunString::Taskbar, ticked);
}

} // namespace qor
