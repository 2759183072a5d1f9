/*
 * The player's frameless main window. It builds the skinned buttons, track bars, digit panels,
 * visualisation and running string, wires them to PlayerActions, OpenCommands and the
 * PlaybackEngine, and registers itself as the engine's views, so the engine drives the displays
 * through its show, set and Draw methods. Settings are read once at construction and handed back
 * through exitSettings. The window owns the tray mode and steers the optional playlist window:
 * hiding, minimising, moving and stay-on-top are mirrored onto it. Whether either window is
 * visible decides whether the engine keeps its displays updated.
 */
#include "ui/mainwindow.h"

#include "core/config.h"
#include "core/language.h"
#include "core/version.h"
#include "platform/qorxdevice.h"
#include "playback/playbackengine.h"
#include "playlist/playlisttabs.h"
#include "skin/skinmanager.h"
#include "sound/soundstream.h"
#include "ui/aboutwindow.h"
#include "ui/maindisplay.h"
#include "ui/mainwindowlayout.h"
#include "ui/opencommands.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"
#include "ui/traymode.h"
#include "widgets/minispectrum.h"
#include "widgets/runstring.h"
#include "widgets/skinbutton.h"
#include "widgets/skincells.h"
#include "widgets/skinstyle.h"
#include "widgets/skintrackbar.h"
#include "widgets/staysontop.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QWindow>
#include <type_traits>

namespace qor {

namespace lay = mainlayout;

namespace {

// The visualisation draws what the engine's stream is playing, bin for bin on the analyser's
// scale.
static_assert(std::is_same_v<SoundAnalyser::Spectrum, SpectrumBins>);
// Adapts the engine to the visualisation's SpectrumSource interface by passing spectrum bins,
// channel levels and activity straight through. It holds only a reference, so the engine has to
// outlive it.
class EngineSpectrum final : public SpectrumSource {
public:
    explicit EngineSpectrum(PlaybackEngine& engine)
        : m_engine(engine) {}
    SpectrumBins spectrum() override { return m_engine.spectrum(); }
    ChannelLevels levels() override {
        const SoundAnalyser::Levels levels = m_engine.levels();
        return {levels.left, levels.right};
    }
    void setSpectrumActive(bool active) override { m_engine.setSpectrumActive(active); }

private:
    PlaybackEngine& m_engine;
};

// The order a click on the visualisation steps through.
constexpr std::array kStyleCycle{ssSmooth, ssWave, ssBlock, ssDoubleVU, ssVU};

} // namespace

// The order of steps matters. The controls must exist before the tray, which takes the window, and
// before connectControls, which connects to m_tray. The connections must be in place before
// applySettings, so the stored volume flows through valueChanged to the engine and the tray panel.
MainWindow::MainWindow(PlaybackEngine& engine, PlayerState& state, PlaylistTabs& tabs,
                       skin::SkinManager& skins, bool configCreated, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , m_engine(engine)
    , m_state(state)
    , m_tabs(tabs)
    , m_skins(skins)
    , m_actions(new PlayerActions(engine, state, tabs, this))
    , m_open(new OpenCommands(engine, tabs, this))
    , m_qorx(new QorxDevice(this))
    , m_spectrumSource(std::make_unique<EngineSpectrum>(engine))
    , m_configCreated(configCreated) {
    setObjectName(QStringLiteral("MainWindow"));
    setProperty(SkinStyle::kOwnFace, true);
    setWindowTitle(QLatin1StringView(kAppTitle));
    setWindowIcon(QIcon(QStringLiteral(":/icons/qor-player.svg")));
    setFixedSize(lay::kWindow);
    setAcceptDrops(true);
    // The taskbar title scroll starts from the plain application title. setApplicationTitle
    // replaces it later.
    m_title = QLatin1StringView(kAppTitle);
    buildControls();
    // TrayMode is created here, after buildControls and before connectControls, which hooks the
    // tray button and volume bar to it.
    m_tray = std::make_unique<TrayMode>(*this, *m_actions, skins, engine);
    connectControls();
    // Runs after connectControls on purpose: setVolume and the stay-on-top checkmark then reach
    // the engine, the tray and setStayOnTop through their connections.
    applySettings();
    resetDisplays();
    m_runString->setText(QStringLiteral("QOR :: ") + QLatin1StringView(kBuildText));
    retranslate();
    applySkin();
    // The window serves as all four of the engine's views. The destructor clears them again.
    m_engine.setViews({this, this, this, this});

    // A single-shot 2-second timer. startDisplayDelay only starts it when it is idle, so a burst
    // of title changes sends one message to the display.
    m_displayDelay.setObjectName(QStringLiteral("QORXDelaySend"));
    m_displayDelay.setParent(this);
    m_displayDelay.setSingleShot(true);
    m_displayDelay.setInterval(2000);
    connect(&m_displayDelay, &QTimer::timeout, this, &MainWindow::sendDelayedDisplayText);
    // Once at start-up too: a display that was switched on with the computer greets the
    // player's own running string.
    m_displayDelay.start();
}

MainWindow::~MainWindow() {
    // Unregisters the views so the engine stops calling into a window that is being destroyed.
    m_engine.setViews({});
}

void MainWindow::buildControls() {
    // Each button takes its skin section as both its picture section and its object name.
    const auto button = [this](const char* section, const QRect& place) {
        auto* b = new SkinButton(m_skins, QLatin1StringView(section), this);
        b->setObjectName(QLatin1StringView(section));
        b->setGeometry(place);
        return b;
    };
    const auto cells = [this](const char* name, const QRect& place, Qt::Alignment alignment) {
        auto* c = new SkinCells(m_skins, alignment, this);
        c->setObjectName(QLatin1StringView(name));
        c->setGeometry(place);
        return c;
    };
    m_previous = button("PREV_BTN", lay::kPrevious);
    m_play = button("PLAY_BTN", lay::kPlay);
    // Pause shares Play's place. showPauseButton keeps exactly one of the two visible.
    m_pause = button("PAUSE_BTN", lay::kPlay);
    m_pause->hide();
    m_stop = button("STOP_BTN", lay::kStop);
    m_next = button("NEXT_BTN", lay::kNext);
    m_openButton = button("OPEN_BTN", lay::kOpen);
    m_playlistButton = button("PLAYLIST_BTN", lay::kPlaylist);
    m_optionsButton = button("OPTIONS_BTN", lay::kOptions);
    m_stayOnTop = button("STAY_ON_TOP", lay::kStayOnTop);
    m_stayOnTop->setCheckable(true);
    m_trayButton = button("HTRAY_BTN", lay::kTray);
    m_minimise = button("MIN_BTN", lay::kMinimise);
    m_close = button("CLOSE_BTN", lay::kClose);
    m_mute = button("MUTE_BTN", lay::kMute);
    m_mute->setCheckable(true);
    const std::array modeSections{"MODE_ONE", "MODE_REPEAT_TRACK", "MODE_REPEAT_PLAYLIST",
                                  "MODE_RANDOM"};
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        // The four mode buttons are laid out side by side, each shifted kModeStep pixels right of
        // the previous one.
        m_modes[i] = button(modeSections[i], lay::kModes.translated(int(i) * lay::kModeStep, 0));
        m_modes[i]->setCheckable(true);
    }

    m_position = new SkinTrackBar(this);
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setGeometry(lay::kPosition);
    // Stays disabled until the engine calls setPositionEnabled.
    m_position->setEnabled(false);
    m_volume = new SkinTrackBar(this);
    m_volume->setObjectName(QStringLiteral("volume"));
    m_volume->setGeometry(lay::kVolume);
    // Volume runs 0..255. The slider clamps any setVolume value into that range.
    m_volume->setMaximum(255);

    m_time = cells("time", lay::kTime, Qt::AlignLeft);
    m_playState = cells("playState", lay::kPlayState, Qt::AlignLeft);
    m_percent = cells("percent", lay::kPercent, Qt::AlignLeft);
    m_length = cells("length", lay::kLength, Qt::AlignLeft);
    m_format = cells("format", lay::kFormat, Qt::AlignLeft);
    m_bitrate = cells("bitrate", lay::kBitrate, Qt::AlignHCenter);
    m_sampleRate = cells("sampleRate", lay::kSampleRate, Qt::AlignHCenter);
    // The groups stay hidden until showIndicators decides whether their texts are worth showing.
    m_bitrate->hide();
    m_sampleRate->hide();

    m_icon = new QWidget(this);
    m_icon->setObjectName(QStringLiteral("icon"));
    m_icon->setGeometry(lay::kIcon);

    m_spectrumPanel = new QWidget(this);
    m_spectrumPanel->setObjectName(QStringLiteral("spectrumPanel"));
    m_spectrumPanel->setGeometry(lay::kSpectrum);
    m_spectrum = new TMiniSpectrum(m_spectrumPanel);
    m_spectrum->setGeometry(m_spectrumPanel->rect());
    // The source belongs to this window through m_spectrumSource, so it lives as long as the
    // visualisation.
    m_spectrum->setSource(m_spectrumSource.get());
    m_spectrum->setStyle(ssBlock);
    m_spectrum->setVisualisationEnabled(true);

    m_runString = new TQORRunString(this);
    m_runString->setObjectName(QStringLiteral("runString"));
    m_runString->setGeometry(lay::kRunString);

    m_visualisationMenu = new QMenu(this);
    auto* styles = new QActionGroup(m_visualisationMenu);
    const std::array<std::pair<const char*, TSpectrumStyle>, 5> styleItems{
        {{"Smooth", ssSmooth},
         {"Wave", ssWave},
         {"Block", ssBlock},
         {"Double VU", ssDoubleVU},
         {"VU", ssVU}}};
    for (const auto& [text, style] : styleItems) {
        QAction* item = m_visualisationMenu->addAction(QLatin1StringView(text));
        item->setCheckable(true);
        // Each item carries its style as data, so the aboutToShow handler can tick the current
        // one.
        item->setData(int(style));
        styles->addAction(item);
        connect(item, &QAction::triggered, this, [this, style] {
            // Choosing a style is ignored while the visualisation is switched off.
            if (m_spectrum->visualisationEnabled())
                setVisualisationStyle(style);
        });
    }
    // The checkmark is recomputed each time the menu opens, because clicking the visualisation
    // also changes the style.
    connect(m_visualisationMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* item : m_visualisationMenu->actions())
            item->setChecked(item->data().toInt() == int(m_spectrum->Style()));
    });

    // This default interval is replaced by the stored taskbar speed in applySettings.
    m_taskbarTitleTimer.setInterval(200);
    connect(&m_taskbarTitleTimer, &QTimer::timeout, this, &MainWindow::scrollTitle);
}

void MainWindow::connectControls() {
    PlayerActions& a = *m_actions;
    connect(m_previous, &QAbstractButton::clicked, a.previous, &QAction::trigger);
    connect(m_play, &QAbstractButton::clicked, &m_engine, &PlaybackEngine::play);
    connect(m_pause, &QAbstractButton::clicked, &m_engine, &PlaybackEngine::pause);
    connect(m_stop, &QAbstractButton::clicked, a.stop, &QAction::trigger);
    connect(m_next, &QAbstractButton::clicked, a.next, &QAction::trigger);
    connect(m_openButton, &QAbstractButton::clicked, a.openFiles, &QAction::trigger);
    connect(m_optionsButton, &QAbstractButton::clicked, a.options, &QAction::trigger);
    // The button and the action mirror each other. Setting an already-equal checked state emits no
    // toggle, so the pair does not loop.
    connect(m_stayOnTop, &QAbstractButton::toggled, a.stayOnTop, &QAction::setChecked);
    connect(a.stayOnTop, &QAction::toggled, m_stayOnTop, &QAbstractButton::setChecked);
    connect(a.stayOnTop, &QAction::toggled, this, &MainWindow::setStayOnTop);
    // The tray button hands the whole player over to the tray mode.
    connect(m_trayButton, &QAbstractButton::clicked, m_tray.get(), &TrayMode::enter);
    connect(m_minimise, &QAbstractButton::clicked, this, &QWidget::showMinimized);
    connect(m_close, &QAbstractButton::clicked, this, &QWidget::close);
    // Exit goes through close() as well, so closeEvent sends closeRequested in one place.
    connect(a.exit, &QAction::triggered, this, &QWidget::close);
    connect(a.openFiles, &QAction::triggered, m_open, &OpenCommands::openFiles);
    connect(a.openFolder, &QAction::triggered, m_open, &OpenCommands::openFolder);
    connect(a.openPlaylist, &QAction::triggered, m_open, &OpenCommands::openPlaylist);
    connect(a.openUrl, &QAction::triggered, m_open, &OpenCommands::openUrl);
    // clicked carries the button's new checked state, which becomes the engine's mute flag.
    connect(m_mute, &QAbstractButton::clicked, &m_engine, &PlaybackEngine::setMute);
    connect(a.about, &QAction::triggered, this, [this] {
        AboutWindow about(m_skins, this);
        about.exec();
    });
    connect(m_playlistButton, &QAbstractButton::clicked, this, &MainWindow::togglePlaylist);
    // One click on the open button both triggers the open-files action and places the playlist
    // under the window, in the order the two connections were made.
    connect(m_openButton, &QAbstractButton::clicked, this, &MainWindow::showPlaylistBelow);
    for (std::size_t i = 0; i < m_modes.size(); ++i) {
        connect(m_modes[i], &QAbstractButton::clicked, a.modes[i], [this, i] {
            // The button's own toggle is undone: the engine's mode decides what shows.
            m_modes[i]->setChecked(!m_modes[i]->isChecked());
            m_actions->modes[i]->trigger();
        });
        connect(a.modes[i], &QAction::toggled, m_modes[i], &QAbstractButton::setChecked);
        m_modes[i]->setChecked(a.modes[i]->isChecked());
    }

    // Pressing the bar starts a seek. Releasing it ends the seek at the bar's value, while
    // valueChanged redraws the time during the drag.
    connect(m_position, &QAbstractSlider::sliderPressed, &m_engine, &PlaybackEngine::beginSeek);
    connect(m_position, &QAbstractSlider::sliderReleased, this,
            [this] { m_engine.endSeek(m_position->value()); });
    connect(m_position, &QAbstractSlider::valueChanged, this, &MainWindow::positionBarChanged);
    connect(m_volume, &QAbstractSlider::valueChanged, &m_engine, &PlaybackEngine::setVolume);
    // Whoever moved the bar (the mouse, keys, media keys, MPRIS), the tray panel follows.
    connect(m_volume, &QAbstractSlider::valueChanged, m_tray.get(), &TrayMode::showVolume);

    // Clicking either the time or the play-state panel switches between elapsed and remaining
    // time.
    for (SkinCells* timePanel : {m_time, m_playState})
        connect(timePanel, &SkinCells::clicked, this, &MainWindow::toggleTimeMode);
    m_spectrum->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_spectrum, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { showVisualisationMenu(m_spectrum->mapToGlobal(at)); });
    // The filter turns a left click on the visualisation into a style step. Right clicks still
    // reach the context menu.
    m_spectrum->installEventFilter(this);
    connect(&m_skins, &skin::SkinManager::skinChanged, this, &MainWindow::applySkin);
}

void MainWindow::applySettings() {
    const IniFile settings = config();
    // Missing keys fall back to these defaults. The animation is clamped to 0..3, the taskbar
    // interval to at least 10 ms, and the visualisation type to 0..4.
    m_runString->setSpeed(settings.readInteger(setting::RunString::Tag, 70));
    m_runString->setStyle(TQORRunStringStyle(
        std::clamp(settings.readInteger(setting::RunString::Animation, 3), 0, 3)));
    m_taskbarTitleTimer.setInterval(
        std::max(settings.readInteger(setting::RunString::TaskbarSpeed, 200), 10));
    move(settings.readInteger(setting::ProgramPosition::Left, 335),
         settings.readInteger(setting::ProgramPosition::Top, 235));
    // The default of 500 lies above the bar's range, so with no stored volume the clamp gives 255.
    setVolume(std::clamp(settings.readInteger(setting::Volume::Last, 500), 0, 255));
    m_spectrum->setStyle(
        TSpectrumStyle(std::clamp(settings.readInteger(setting::Visualisation::Type, 2), 0, 4)));
    // Only a stored value of exactly 1 turns remaining time on.
    m_timeRemaining = settings.readInteger(setting::TimeRemaining::Enabled, 0) == 1;
    // Setting the checkmark fires the toggle connections, which sync the button and call
    // setStayOnTop.
    m_actions->stayOnTop->setChecked(settings.readBool(setting::QOR::StayOnTop, false));
}

int MainWindow::volume() const {
    return m_volume->value();
}

void MainWindow::setVolume(int volume) {
    m_volume->setValue(volume);
}

QString MainWindow::volumeHint() const {
    return m_volume->toolTip();
}

void MainWindow::volumeUp() {
    // The step defaults to 2. The slider clamps the sum, so repeated presses stop at 255 or 0.
    setVolume(volume() + config().readInteger(setting::Volume::Step, 2));
}

void MainWindow::volumeDown() {
    setVolume(volume() - config().readInteger(setting::Volume::Step, 2));
}

void MainWindow::retranslate() {
    // The language file is opened anew on each call, so a switched language is read at once.
    const LanguageFile language;
    using namespace texts;
    m_actions->retranslate(language);
    m_previous->setToolTip(language.text(Main::PreviousTrack));
    m_next->setToolTip(language.text(Main::NextTrack));
    m_play->setToolTip(language.text(Main::PlayButtonHint));
    m_stop->setToolTip(language.text(Main::StopButtonHint));
    m_pause->setToolTip(language.text(Main::PauseButtonHint));
    m_mute->setToolTip(language.text(Main::MuteHint));
    m_openButton->setToolTip(language.text(Main::OpenFiles));
    m_optionsButton->setToolTip(language.text(Options::Options));
    m_playlistButton->setToolTip(language.text(Playlist::ShowPlaylist));
    m_trayButton->setToolTip(language.text(Main::HideToTray));
    m_minimise->setToolTip(language.text(Main::Minimize));
    m_close->setToolTip(language.text(Main::Close));
    m_stayOnTop->setToolTip(language.text(Main::StayOnTop));
    const std::array modeTexts{Playlist::OneTrack, Playlist::RepeatTrack, Playlist::RepeatPlaylist,
                               Playlist::Random};
    for (std::size_t i = 0; i < m_modes.size(); ++i)
        m_modes[i]->setToolTip(language.text(modeTexts[i]));
    // The volume is written as a percentage with "%3.0f". For example, 128 gives 50.196, which
    // prints as " 50", so the hint ends in " 50%".
    m_volume->setToolTip(language.text(Main::VolumeHint) + u':' +
                         QString::asprintf("%3.0f", m_volume->value() * 100 / 255.0) + u'%');
    // The tray's menu and panel take their texts from the same file.
    m_tray->retranslate(language);
}

void MainWindow::applySkin() {
    const skin::Skin& skin = m_skins.skin();
    const QColor panel = skin.color(QStringLiteral("MAIN"));
    // The track-bar pictures depend on the skin's MAIN colour and the screen's pixel ratio, so
    // they are rebuilt on every skin change and on the first show.
    const auto pictures = m_skins.trackBarPictures(panel, devicePixelRatioF());
    m_position->setPictures(pictures);
    m_volume->setPictures(pictures);
    m_runString->setFontColor(skin.fontColor());
    // The accent at the current tint, as the rest of the window is drawn.
    m_spectrum->SetGradientColor(m_skins.highlightText());
    // The window takes the shape of its picture: the transparent corners are left out.
    const QRegion holes = skin.transparentArea(QStringLiteral("MAIN"), size());
    // With no transparent area the whole rectangle stays clickable. Otherwise the window's mask
    // leaves the transparent corners out.
    if (holes.isEmpty())
        clearMask();
    else
        setMask(QRegion(rect()).subtracted(holes));
    update();
}

// Most paints are a frame of the visualisation or a digit: only what lies under them is drawn.
void MainWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal scale = devicePixelRatioF();
    painter.drawImage(
        rect(), m_skins.paint(QStringLiteral("MAIN"), size(), skin::FrameState::Normal, scale));
    // The EDIT frames of the display and the visualisation boxes are repainted only when the dirty
    // region touches them.
    for (const QRect& block : {lay::kDisplay, lay::kSpectrum}) {
        if (event->region().intersects(block))
            painter.drawImage(block, m_skins.paint(QStringLiteral("EDIT"), block.size(),
                                                   skin::FrameState::Normal, scale));
    }
    if (const QRect icon = lay::kIcon; event->region().intersects(icon))
        windowIcon().paint(&painter, icon);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // A press on the icon opens the main menu just below it.
    if (m_icon->geometry().contains(event->position().toPoint())) {
        m_actions->mainMenu()->popup(m_icon->mapToGlobal(QPoint(0, m_icon->height())));
        return;
    }
    // Presses in the visualisation box, outside the spectrum widget itself, neither move the
    // window nor do anything else.
    if (m_spectrumPanel->geometry().contains(event->position().toPoint()))
        return;
    // Anywhere else on the background the window follows the mouse.
    if (QWindow* window = windowHandle())
        window->startSystemMove();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A left press on the visualisation is consumed here. Any other event, including right
    // presses, goes on to Qt.
    if (watched == m_spectrum && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        cycleVisualisation();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::showVisualisationMenu(const QPoint& at) {
    m_visualisationMenu->popup(at);
}

void MainWindow::cycleVisualisation() {
    if (!m_spectrum->visualisationEnabled())
        return;
    // Steps along kStyleCycle. For example, Block goes to Double VU, VU wraps to Smooth, and a
    // style not in the list starts over at Smooth.
    const auto at = std::find(kStyleCycle.begin(), kStyleCycle.end(), m_spectrum->Style());
    const auto next =
        at == kStyleCycle.end() || at + 1 == kStyleCycle.end() ? kStyleCycle.begin() : at + 1;
    setVisualisationStyle(*next);
}

void MainWindow::setVisualisationStyle(int style) {
    m_spectrum->setStyle(TSpectrumStyle(style));
    // Draws at once, so the new style shows without waiting for the next drawVisualisation call.
    m_spectrum->Draw();
}

// Minimising sends spontaneous hide and show events too.
void MainWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateShown();
}

void MainWindow::updateShown() {
    // The playlist window's level bars count too: it may be shown from the tray's menu.
    const bool shown =
        !m_closing && ((isVisible() && !isMinimized()) || (m_playlist && m_playlist->isVisible()));
    m_engine.setDisplayShown(shown);
    // Minimised, the taskbar still shows the title; in the tray nothing does.
    if (m_taskbarScrolling && isVisible())
        m_taskbarTitleTimer.start();
    else
        m_taskbarTitleTimer.stop();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateShown();
    // Skin and texts are applied again only on the first show.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    applySkin();
    retranslate();
    if (m_configCreated) {
        // After the window is up, so the box has the player behind it.
        QTimer::singleShot(0, this, &MainWindow::tellConfigCreated);
    }
}

void MainWindow::tellConfigCreated() {
    QMessageBox::information(this, QLatin1StringView(kAppTitle),
                             QStringLiteral("Configuration file has been created."),
                             QMessageBox::Ok);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // The first close sends closeRequested. Later closes only hide the window and send nothing
    // more.
    if (m_closing)
        return;
    m_closing = true;
    Q_EMIT closeRequested();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags whose first URL is a local file are accepted.
    if (event->mimeData()->hasUrls() && event->mimeData()->urls().constFirst().isLocalFile())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drop is checked again, since the data may differ from what the drag announced.
    if (urls.isEmpty() || !urls.constFirst().isLocalFile())
        return;
    event->acceptProposedAction();
    // Only the first item counts.
    m_open->openDropped(urls.constFirst().toLocalFile());
}

void MainWindow::setPlaylistWindow(PlaylistWindow* playlist) {
    m_playlist = playlist;
    playlist->setMainWindow(this);
    playlist->setWindowFlag(Qt::WindowStaysOnTopHint, m_stayOnTop->isChecked());
    connect(m_tray.get(), &TrayMode::entered, this, [this] {
        // On entering the tray, whether the playlist was showing is stored in Temp::Value; a
        // playlist hidden only by minimising counts as showing. exitSettings reads the same value
        // while the tray is active.
        config().writeBool(setting::Temp::Value, m_playlist->isVisible() || m_playlistMinimised);
        m_playlistMinimised = false;
        m_playlist->hide();
    });
    connect(m_tray.get(), &TrayMode::left, this, [this] {
        // On leaving the tray, the playlist comes back if it was showing. A missing value means it
        // is shown.
        if (config().readBool(setting::Temp::Value, true))
            m_playlist->show();
    });
    // The playlist button's hint and the engine's display state follow the playlist window's
    // visibility.
    connect(m_playlist, &PlaylistWindow::visibilityChanged, this, [this](bool shown) {
        m_playlistButton->setToolTip(
            uiText(shown ? texts::Playlist::HidePlaylist : texts::Playlist::ShowPlaylist));
        updateShown();
    });
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    updateShown();
    if (!m_playlist)
        return;
    // Minimised (by the button or by the window manager), the player leaves the desktop as a
    // whole, and comes back as a whole.
    if (isMinimized()) {
        if (m_playlist->isVisible()) {
            // Remembers that the playlist left with the minimised player, so a restore brings it
            // back.
            m_playlistMinimised = true;
            m_playlist->hide();
        }
    } else if (m_playlistMinimised) {
        m_playlistMinimised = false;
        // The playlist returns only if the main window is actually back on screen.
        if (isVisible())
            m_playlist->show();
    }
}

void MainWindow::showRestored() {
    QWindow* window = windowHandle();
    if (window && !isVisible() && !isMinimized()) {
        // Minimising writes "start iconic" into the window's hints for the window manager,
        // and Qt leaves it there when the window manager restores the window. Shown again
        // after a hide (the tray), the window would come back minimised. Passing through
        // another state while it is hidden writes the hints anew.
        window->setWindowStates(Qt::WindowMaximized);
        window->setWindowStates(Qt::WindowNoState);
    }
    // The window is shown, un-minimised if needed, then raised and focused.
    show();
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void MainWindow::bringToFront() {
    // In the tray, leaving the tray restores the window itself, so nothing more is done here.
    if (m_tray->isActive()) {
        m_tray->leave();
        return;
    }
    showRestored();
    // The playlist is raised first, so the main window ends up on top of it.
    if (m_playlist && m_playlist->isVisible())
        m_playlist->raise();
    raise();
}

void MainWindow::toggleMute() {
    // Goes through a click, so the button's checked state and the engine's mute stay in step.
    m_mute->click();
}

void MainWindow::togglePlaylist() {
    if (!m_playlist)
        return;
    m_playlist->setVisible(!m_playlist->isVisible());
}

void MainWindow::showPlaylistBelow() {
    if (!m_playlist)
        return;
    // The playlist is placed flush under the window's frame, at the same left edge.
    m_playlist->move(frameGeometry().left(), frameGeometry().bottom() + 1);
    m_playlist->show();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The playlist window comes along.
    if (m_playlist && m_playlist->isVisible() && event->oldPos() != QPoint(-1, -1))
        m_playlist->move(m_playlist->pos() + event->pos() - event->oldPos());
}

ExitSettings MainWindow::exitSettings() const {
    ExitSettings s;
    s.stayOnTop = m_stayOnTop->isChecked();
    s.skinName = m_skins.currentName();
    s.programPosition = pos();
    s.volume = m_volume->value();
    s.visualisation = int(m_spectrum->Style());
    s.playMode = m_state.playMode;
    s.timeRemaining = m_timeRemaining;
    s.trayPanel = m_tray->panelState();
    if (m_playlist) {
        s.playlistBounds = m_playlist->storedBounds();
        // While the tray is active the playlist is hidden by the tray, so its saved visibility
        // comes from the value stored on entering.
        s.playlistVisible = m_tray->isActive() ? config().readBool(setting::Temp::Value, true)
                                               : m_playlist->isVisible() || m_playlistMinimised;
    }
    return s;
}

void MainWindow::setStayOnTop(bool on) {
    // Returns when the flag already matches, for example when applySettings sets it to false at
    // start.
    if (on == bool(windowFlags() & Qt::WindowStaysOnTopHint))
        return;
    setStaysOnTop(*this, on);
    if (m_playlist)
        setStaysOnTop(*m_playlist, on);
}

// Displays

void MainWindow::DrawCurTime(int ms) {
    // The bar's maximum holds the track length in milliseconds, and the time texts use it as that
    // length.
    const int length = m_position->maximum();
    const bool stream = m_state.CurrentTrack.NetStream;
    m_time->setCells(display::timeCells(display::timeText(ms, length, m_timeRemaining, stream)));
    // The tray text is cached here for trayTime.
    m_trayTime = display::trayTimeText(ms, length, stream);
}

// Called through valueChanged, whether the user dragged the bar or setPosition moved it.
void MainWindow::positionBarChanged(int ms) {
    DrawCurTime(ms);
    m_percent->setCells(display::percentCells(ms, m_position->maximum()));
}

void MainWindow::toggleTimeMode() {
    // Streams have no length, so there is no remaining-time mode for them.
    if (m_state.CurrentTrack.NetStream)
        return;
    m_timeRemaining = !m_timeRemaining;
    DrawCurTime(m_position->value());
}

QString MainWindow::trayTime() const {
    // While the window is away the engine ticks slowly: the tray panel, refreshing on its own,
    // reads the time from the stream.
    const SoundStream* stream = m_engine.stream();
    // The cached text is used unless a file is playing while the displays are hidden. Once
    // clearTrayTime has emptied the cache, it stays empty.
    if (m_trayTime.isEmpty() || !stream || !m_engine.isPlaying() || m_engine.displayShown())
        return m_trayTime;
    return display::trayTimeText(stream->timeMs(), m_position->maximum(),
                                 m_state.CurrentTrack.NetStream);
}

void MainWindow::setPosition(int ms) {
    // A stream's position bar is left alone; only its time is drawn.
    if (m_state.CurrentTrack.NetStream) {
        DrawCurTime(ms);
        return;
    }
    // setValue with an unchanged value emits nothing, so the time is drawn directly in that case.
    if (m_position->value() == ms)
        DrawCurTime(ms);
    else
        m_position->setValue(ms); // draws the time and the percentage
    // The taskbar entry shows progress as the position over the length.
    m_launcher.setProgress(ms, m_position->maximum());
}

void MainWindow::setPositionEnabled(bool enabled) {
    m_position->setEnabled(enabled);
}

void MainWindow::setPositionMaximum(int ms) {
    m_position->setMaximum(ms);
}

void MainWindow::resetDisplays() {
    m_time->setCells(display::timeCells(u"00:00"));
    m_percent->setCells(display::percentCells(0, 0));
    m_length->setCells(display::lengthCells(u"00:00"));
    // The format panel becomes a single blank cell as wide as the panel.
    m_format->setCells({{QString::fromUtf16(display::kBlank), lay::kFormat.width()}});
    m_bitrate->hide();
    m_sampleRate->hide();
    showPlayState(PlayState::Stopped);
}

void MainWindow::showIndicators(const CurrentTrackRecord& track, bool withDetails) {
    m_format->setCells({{track.Format.toUpper(), lay::kFormat.width()}});
    m_length->setCells(display::lengthCells(track.Time));
    if (track.NetStream)
        m_percent->setCells(display::percentCells(0, 0));
    QString rate = track.Samplerate;
    // The sample rate's comma becomes a space, which groupCells turns into a gap. For example,
    // "44,1" becomes "44 1". groupShown also checks the rate after this change.
    rate.replace(u',', u' ');
    m_bitrate->setCells(display::groupCells(track.Bitrate));
    m_sampleRate->setCells(display::groupCells(rate));
    // The groups show only when details are wanted and their text has more than one character.
    m_bitrate->setVisible(withDetails && display::groupShown(track.Bitrate));
    m_sampleRate->setVisible(withDetails && display::groupShown(rate));
}

void MainWindow::showPlayState(PlayState state) {
    // The running string scrolls only while playing.
    m_runString->setScrollHeld(state != PlayState::Playing);
    const QRect place = lay::kPlayState;
    switch (state) {
    case PlayState::Playing:
        // The play icon is narrower: the panel is shifted 1 pixel right and made 4 pixels wide,
        // while the pause and stopped states use the full place.
        m_playState->setGeometry(place.x() + 1, place.y(), 4, place.height());
        m_playState->setCells({{QStringLiteral("PLAY_ICON"), 4}});
        break;
    case PlayState::Paused:
        m_playState->setGeometry(place);
        m_playState->setCells({{QStringLiteral("PAUSE_ICON"), 6}});
        break;
    case PlayState::Stopped:
        // The skin has no picture for rest: the panel shows nothing, as every panel with
        // nothing to show does.
        m_playState->setGeometry(place);
        m_playState->setCells({{QString::fromUtf16(display::kBlank), place.width()}});
        break;
    }
}

void MainWindow::showPlaying() {
    showPlayState(PlayState::Playing);
    setTaskbarState(Taskbar::Normal);
}

void MainWindow::showPaused(bool taskbarPaused) {
    showPlayState(PlayState::Paused);
    // The taskbar shows paused only when the caller asks for it.
    if (taskbarPaused)
        setTaskbarState(Taskbar::Paused);
}

void MainWindow::showStopped() {
    showPlayState(PlayState::Stopped);
}

void MainWindow::showPauseButton(bool pauseVisible) {
    m_pause->setVisible(pauseVisible);
    m_play->setVisible(!pauseVisible);
}

void MainWindow::setPlayPauseCaption(const QString& caption) {
    m_actions->playPause->setText(caption);
}

void MainWindow::setTaskbarState(Taskbar state) {
    switch (state) {
    case Taskbar::NoProgress:
        m_launcher.setState(LauncherEntry::State::NoProgress);
        break;
    case Taskbar::Normal:
        m_launcher.setState(LauncherEntry::State::Normal);
        break;
    case Taskbar::Paused:
        m_launcher.setState(LauncherEntry::State::Paused);
        break;
    case Taskbar::Error:
        m_launcher.setState(LauncherEntry::State::Error);
        break;
    }
}

void MainWindow::showStreamConnecting(bool connecting) {
    if (connecting) {
        m_format->hide();
        m_bitrate->hide();
        m_sampleRate->hide();
        m_percent->setCells(display::percentCells(0, 0));
        // The current style is saved and replaced by the plain default while the stream connects.
        // The false branch restores it.
        m_savedRunStringStyle = int(m_runString->Style());
        m_runString->setStyle(rsDefault);
        // The tray's running string turns plain along with the main one.
        m_tray->setRunStringPlain(true);
    } else {
        m_format->show();
        m_runString->setStyle(TQORRunStringStyle(m_savedRunStringStyle));
        m_tray->setRunStringPlain(false);
    }
}

void MainWindow::setVisualisationActive(bool active) {
    if (active)
        m_spectrum->setVisualisationEnabled(true);
    else
        m_spectrum->fallToRest(); // the needles come down before it switches off
}

void MainWindow::drawVisualisation() {
    // Frames are skipped while the window is hidden or minimised.
    if (m_spectrum->visualisationEnabled() && isVisible() && !isMinimized())
        m_spectrum->Draw();
}

// Texts

void MainWindow::setRunningString(const QString& text) {
    m_runString->setText(text);
}

void MainWindow::setApplicationTitle(const QString& text) {
    m_title = text;
    setWindowTitle(text);
}

void MainWindow::scrollTitle() {
    // Each tick of the taskbar timer moves one character from the front of the title to its end.
    m_title = display::rotatedTitle(m_title);
    setWindowTitle(m_title);
}

void MainWindow::setTaskbarScrolling(bool on) {
    m_taskbarScrolling = on;
    // Starts or stops the title timer at once, subject to the window being visible.
    updateShown();
}

void MainWindow::setTaskbarScrollInterval(int ms) {
    m_taskbarTitleTimer.setInterval(ms);
}

const CurrentTrackRecord& MainWindow::currentTrack() const {
    return m_state.CurrentTrack;
}

void MainWindow::setRunStringStyle(TQORRunStringStyle style) {
    // A stream that connects shows its state plainly and then gets this style back.
    m_savedRunStringStyle = int(style);
    m_runString->setStyle(style);
}

void MainWindow::setRunStringSpeed(int ms) {
    m_runString->setSpeed(ms);
}

void MainWindow::setTrayHint(const QString& text) {
    m_tray->setHint(text);
}

void MainWindow::setTrayLine(const QString& text) {
    m_tray->setLine(text);
}

void MainWindow::showTrayBalloon(const QString& title, const QString& text) {
    m_tray->showBalloon(title, text);
}

void MainWindow::sendToDisplay(const QString& text) {
    m_qorx->send(text);
}

void MainWindow::startDisplayDelay() {
    // A burst of titles (artist, then title, then a correction) gives one message, timed from
    // the first of them.
    if (!m_displayDelay.isActive())
        m_displayDelay.start();
}

void MainWindow::sendDelayedDisplayText() {
    // The text is composed when the timer fires, so it reflects the last of a burst of title
    // changes.
    sendToDisplay(displayText(m_state.CurrentTrack, m_runString->text(), false));
}

void MainWindow::setVolumeHint(const QString& text) {
    m_volume->setToolTip(text);
    // The tray panel's volume hint follows the same text.
    m_tray->setVolumeHint(text);
}

void MainWindow::setMuteButton(bool pressed) {
    m_mute->setChecked(pressed);
}

void MainWindow::setLevels(int left, int right) {
    // Only the playlist window shows the level bars; without one the levels are dropped.
    if (m_playlist)
        m_playlist->setLevels(left, right);
}

void MainWindow::redrawLists() {
    if (m_playlist)
        m_playlist->redraw();
}

void MainWindow::selectEntry(TrackList* list, qsizetype row) {
    if (m_playlist)
        m_playlist->selectEntry(list, row);
}

void MainWindow::clearTrayTime() {
    m_trayTime.clear();
}

void MainWindow::showError(const QString& caption, const QString& text) {
    QMessageBox::critical(this, caption, text);
}

bool MainWindow::askContinuePlaying(const QString& text) {
    // Only an explicit Yes continues playing.
    return QMessageBox::question(this, QLatin1StringView(kAppTitle), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace qor
