/*
 * Builds the tray options page: stay-on-top, the tray's running-string animation and speed, and a
 * transparency slider, each read from the stored settings and applied at once to the main window's
 * tray mode. The slider runs negated, from -255 to 0, so its position is the stored value with the
 * sign turned. The event filter and the pressed flag let a mouse drag show every value but store
 * only the one at release.
 */
#include "ui/playertray.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "options/optionstore.h"
#include "ui/mainwindow.h"
#include "ui/playergeneral.h"
#include "ui/traymode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qor {

TPlayerTray::TPlayerTray(const OptionsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_stayOnTop(new QCheckBox)
    , m_animation(new QComboBox)
    , m_speed(new QSpinBox)
    , m_transparency(new QSlider(Qt::Horizontal)) {
    using namespace texts;
    const LanguageFile language;
    m_stayOnTop->setText(language.text(Options::StayOnTop));
    fillRunStringAnimations(m_animation, language);
    // Shares the general page's running-string speed range, 20 to 1000 ms.
    m_speed->setRange(TPlayerGeneral::kSpeedMin, TPlayerGeneral::kSpeedMax);
    // Position p stands for the stored value -p, so the stored range is 0 to 255 with 0 at the
    // right end.
    m_transparency->setRange(-255, 0);

    auto* group = new QGroupBox(language.text(Options::TransparentTrayWindow));
    (new QVBoxLayout(group))->addWidget(m_transparency);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(4);
    layout->addWidget(m_stayOnTop);
    layout->addWidget(new QLabel(language.text(Options::RunStringAnim)));
    layout->addLayout(fieldRow(m_animation, QString()));
    layout->addWidget(new QLabel(language.text(Options::RunString)));
    layout->addLayout(fieldRow(m_speed, language.text(Options::Msec)));
    layout->addWidget(group);
    layout->addStretch();

    const IniDocument settings = config().load();
    m_stayOnTop->setChecked(settings.readBool(setting::Tray::StayOnTop, true));
    m_animation->setCurrentIndex(settings.readIntegerInRange(setting::Tray::Animation, 3, 0, 3));
    m_speed->setValue(settings.readInteger(setting::Tray::AnimSpeed, 70));
    // A stored 150, the default, puts the slider at -150; a stored value above 255 is clamped by
    // the slider to -255.
    m_transparency->setValue(-settings.readInteger(setting::Tray::Transparent, 150));

    TrayMode* tray = &context.mainWindow.trayMode();
    connect(m_stayOnTop, &QCheckBox::clicked, this, [tray](bool ticked) {
        tray->setStayOnTop(ticked);
        options::store(setting::Tray::StayOnTop, ticked);
    });
    connect(m_animation, &QComboBox::currentIndexChanged, this, [tray](int item) {
        tray->setRunStringStyle(TQORRunStringStyle(item));
        options::store(setting::Tray::Animation, item);
    });
    connect(m_speed, &QSpinBox::valueChanged, this, [tray](int ms) {
        tray->setRunStringSpeed(ms);
        options::store(setting::Tray::AnimSpeed, ms);
    });
    // Dragging shows each opacity on the windows themselves; the one the mouse lets go of is
    // stored. A change by the keys has no release to wait for.
    connect(m_transparency, &QSlider::valueChanged, this, [this, tray](int position) {
        tray->showOpacity(-position);
        if (!m_transparencyPressed)
            storeTransparency();
    });
    m_transparency->installEventFilter(this);
}

// A press sets the flag so that values during a drag are only shown; the release clears it and
// stores the final value once. A release without a press seen here stores nothing.
bool TPlayerTray::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_transparency) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_transparencyPressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_transparencyPressed) {
            m_transparencyPressed = false;
            storeTransparency();
        }
    }
    // The events still go on to the slider, which handles the press and the release itself.
    return QWidget::eventFilter(watched, event);
}

void TPlayerTray::storeTransparency() {
    // The position is negated back, giving a stored value of 0 to 255.
    options::store(setting::Tray::Transparent, -m_transparency->value());
}

} // namespace qor
