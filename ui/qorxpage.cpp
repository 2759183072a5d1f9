#include "ui/qorxpage.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "options/optionstore.h"
#include "platform/qorxdevice.h"
#include "ui/mainwindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace qor {

TQORX::TQORX(const OptionsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_device(context.mainWindow.qorxDevice())
    , m_panel(new QLabel)
    , m_refresh(new QPushButton)
    , m_regular(new QRadioButton)
    , m_bold(new QRadioButton) {
    using namespace texts;
    const LanguageFile language;
    m_refresh->setText(language.text(QORX::Refresh));
    m_regular->setText(language.text(QORX::RegularFont));
    m_bold->setText(language.text(QORX::BoldFont));

    // The identification text is whatever the device answered: shown as it is, never as markup.
    m_panel->setTextFormat(Qt::PlainText);
    m_panel->setWordWrap(true);
    m_panel->setAlignment(Qt::AlignCenter);
    m_panel->setMargin(4);
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Sunken);
    m_panel->setAutoFillBackground(true);
    m_panel->setMinimumHeight(3 * m_panel->fontMetrics().height() + 2 * m_panel->margin());

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(m_panel, 0, 0);
    layout->addWidget(m_refresh, 0, 1, Qt::AlignTop);
    layout->addWidget(m_regular, 1, 0, 1, 2);
    layout->addWidget(m_bold, 2, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(3, 1);

    // The device sends the regular font for any value but 1, so the page says the same.
    const IniDocument settings = config().load();
    (settings.readInteger(setting::QORX::Font, 0) == 1 ? m_bold : m_regular)->setChecked(true);
    connect(m_regular, &QRadioButton::clicked, this,
            [] { options::store(setting::QORX::Font, 0); });
    connect(m_bold, &QRadioButton::clicked, this, [] { options::store(setting::QORX::Font, 1); });

    connect(m_refresh, &QPushButton::clicked, this, &TQORX::search);
    connect(&m_device, &QorxDevice::searchProgress, this,
            [this] { m_panel->setText(uiText(QORX::QORXSearch)); });
    connect(&m_device, &QorxDevice::deviceFound, this, &TQORX::showFound);
    connect(&m_device, &QorxDevice::deviceNotFound, this, &TQORX::showNotFound);
    connect(&m_device, &QorxDevice::searchFinished, this, [this] {
        // Ports that could not be opened end without an answer either way: the panel then
        // says what is stored, which is what a page built now would say.
        showStored();
        m_refresh->setEnabled(true);
    });

    showStored();
    if (m_device.isSearching()) {
        m_panel->setText(language.text(QORX::QORXSearch));
        m_refresh->setEnabled(false);
    }
}

void TQORX::search() {
    // Without a port to try nothing starts, and the button stays for another try.
    if (m_device.search())
        m_refresh->setEnabled(false);
}

void TQORX::showStored() {
    const IniDocument settings = config().load();
    const QString port = settings.readString(setting::QORX::Port, QString());
    const QString info = QorxDevice::storedInfo();
    if (!port.isEmpty() && !settings.readString(setting::QORX::Info, QString()).isEmpty())
        showFound(port, info);
    else
        showNotFound();
}

void TQORX::showFound(const QString& port, const QString& info) {
    showPanel(info + u'\n' + uiText(texts::QORX::Port) + QStringLiteral(": ") + port, kFoundColour);
}

void TQORX::showNotFound() {
    showPanel(uiText(texts::QORX::QORXNotFound), kNotFoundColour);
}

void TQORX::showPanel(const QString& text, QRgb colour) {
    m_panel->setText(text);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(colour));
    palette.setColor(QPalette::WindowText, Qt::black);
    m_panel->setPalette(palette);
}

} // namespace qor
