#include "ui/systemconnection.h"

#include "core/config.h"
#include "core/inidocument.h"
#include "core/language.h"
#include "core/programfolder.h"
#include "options/optionstore.h"
#include "playback/proxysettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace qor {

TypedSpinBox::TypedSpinBox(int minimum, int maximum, int digits, QWidget* parent)
    : QSpinBox(parent)
    , m_minimum(minimum)
    , m_maximum(maximum) {
    // Any number of the field's digits may be typed; the buttons keep to the range.
    setRange(0, int(std::pow(10, digits)) - 1);
    // The spin box tells of numbers it accepts (stepped ones too, which its edit keeps quiet
    // about); the edit tells of an emptied field. Each change is told once.
    const auto tell = [this] {
        const QString text = cleanText();
        if (text == m_toldText)
            return;
        m_toldText = text;
        Q_EMIT typedValueChanged(typedValue());
    };
    connect(this, &QSpinBox::textChanged, this, tell);
    connect(lineEdit(), &QLineEdit::textChanged, this, tell);
}

int TypedSpinBox::typedValue() const {
    bool number = false;
    const int typed = cleanText().toInt(&number);
    return number ? typed : m_minimum;
}

void TypedSpinBox::stepBy(int steps) {
    setValue(std::clamp(value() + steps * singleStep(), m_minimum, m_maximum));
    selectAll();
}

QAbstractSpinBox::StepEnabled TypedSpinBox::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < m_maximum)
        enabled |= StepUpEnabled;
    if (value() > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

void TypedSpinBox::fixup(QString& input) const {
    bool number = false;
    input.toInt(&number);
    if (!number)
        input = QString::number(m_minimum);
}

TSystemConnection::TSystemConnection(const OptionsContext& /*context*/, QWidget* parent)
    : QWidget(parent)
    , m_bufferSize(new TypedSpinBox(kBufferMin, kBufferMax, 6))
    , m_preBuffer(new TypedSpinBox(kPercentMin, kPercentMax, 2))
    , m_reBuffer(new TypedSpinBox(kPercentMin, kPercentMax, 2))
    , m_proxy(new QGroupBox)
    , m_server(new QLineEdit)
    , m_user(new QLineEdit)
    , m_password(new QLineEdit)
    , m_port(new QLineEdit)
    , m_passwordPlace(new QLabel) {
    using namespace texts;
    const LanguageFile language;
    const auto withColon = [&](const TextKey& key) { return language.text(key) + u':'; };

    auto* buffers = new QGridLayout;
    const QString percent = QStringLiteral("%");
    const std::tuple<TextKey, TypedSpinBox*, QString> spins[] = {
        {NetStream::BufferSize, m_bufferSize, language.text(NetStream::Bytes)},
        {NetStream::PreBuffer, m_preBuffer, percent},
        {NetStream::ReBuffer, m_reBuffer, percent}};
    int row = 0;
    for (const auto& [key, spin, unit] : spins) {
        auto* label = new QLabel(language.text(key));
        label->setWordWrap(true);
        buffers->addWidget(label, row, 0);
        buffers->addWidget(spin, row, 1);
        buffers->addWidget(new QLabel(unit), row, 2);
        ++row;
    }
    buffers->setColumnStretch(0, 1);

    m_proxy->setTitle(language.text(NetStream::Proxy));
    m_proxy->setCheckable(true); // its check box sits in the caption line
    m_password->setEchoMode(QLineEdit::Password);
    m_port->setMaxLength(5);
    m_port->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_port));
    auto* proxyGrid = new QGridLayout(m_proxy);
    const std::pair<TextKey, QLineEdit*> edits[] = {{NetStream::Server, m_server},
                                                    {NetStream::User, m_user},
                                                    {NetStream::Password, m_password},
                                                    {NetStream::Port, m_port}};
    row = 0;
    for (const auto& [key, edit] : edits) {
        proxyGrid->addWidget(new QLabel(withColon(key)), row, 0);
        proxyGrid->addWidget(edit, row, 1);
        ++row;
    }
    m_passwordPlace->setWordWrap(true);
    m_passwordPlace->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont small = m_passwordPlace->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_passwordPlace->setFont(small);
    m_passwordPlace->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins({});
    layout->addLayout(buffers);
    layout->addWidget(m_proxy);
    layout->addWidget(m_passwordPlace);
    layout->addStretch();

    const IniDocument settings = config().load();
    m_proxy->setChecked(settings.readBool(setting::NetStream::UseProxy, false));
    m_server->setText(settings.readString(setting::NetStream::ProxyServer, {}));
    m_user->setText(settings.readString(setting::NetStream::ProxyUser, {}));
    if (!settings.readString(setting::NetStream::ProxyPort, {}).isEmpty())
        m_port->setText(QString::number(settings.readInteger(setting::NetStream::ProxyPort, 0)));
    m_bufferSize->setValue(settings.readInteger(setting::NetStream::BufferSize, 64000));
    m_preBuffer->setValue(settings.readInteger(setting::NetStream::PreBuffer, 95));
    m_reBuffer->setValue(settings.readInteger(setting::NetStream::ReBuffer, 95));

    // Connected once the controls show the settings: only the user's changes are stored.
    connect(m_proxy, &QGroupBox::toggled, this,
            [](bool ticked) { options::store(setting::NetStream::UseProxy, ticked); });
    for (const auto& [edit, key] : {std::pair{m_server, setting::NetStream::ProxyServer},
                                    {m_user, setting::NetStream::ProxyUser}})
        connect(edit, &QLineEdit::textChanged, this,
                [key](const QString& text) { options::store(key, text); });
    connect(m_port, &QLineEdit::textChanged, this, [](const QString& text) {
        if (text.isEmpty())
            options::store(setting::NetStream::ProxyPort, QString());
        else
            options::store(setting::NetStream::ProxyPort, text.toInt());
    });
    for (const auto& [spin, key] : {std::pair{m_bufferSize, setting::NetStream::BufferSize},
                                    {m_preBuffer, setting::NetStream::PreBuffer},
                                    {m_reBuffer, setting::NetStream::ReBuffer}})
        connect(spin, &TypedSpinBox::typedValueChanged, this,
                [key](int value) { options::store(key, value); });

    m_passwordPause.setSingleShot(true);
    m_passwordPause.setInterval(kPasswordPauseMs);
    connect(&m_passwordPause, &QTimer::timeout, this, &TSystemConnection::storePassword);
    connect(m_password, &QLineEdit::textEdited, this, [this] {
        m_passwordEdited = true;
        m_passwordPause.start();
    });
    // Leaving the edit (Return, or the focus moving on) stores it from the event loop: the
    // keyring's wait lets anything run, freeing the page included, and the edit's own key or
    // focus handling must not be below it then. A store queued for a page freed meanwhile is
    // dropped; the page's destructor stores what was typed.
    connect(m_password, &QLineEdit::editingFinished, this, &TSystemConnection::storePassword,
            Qt::QueuedConnection);
    // The keyring answers over D-Bus: not while the page is being built.
    m_password->setReadOnly(true);
    QTimer::singleShot(0, this, &TSystemConnection::loadPassword);
}

TSystemConnection::~TSystemConnection() {
    if (!m_passwordEdited || ProgramFolder::current().isReadOnly())
        return;
    const QString password = m_password->text();
    // The options window is freed after the event loop has ended, at quitting: nothing would
    // run a deferred store then, so it is stored at once.
    if (QThread::currentThread()->loopLevel() == 0) {
        storeProxyPassword(password);
        return;
    }
    // Typed and not stored yet: the keyring is asked once the page is gone.
    QTimer::singleShot(0, QCoreApplication::instance(),
                       [password] { storeProxyPassword(password); });
}

void TSystemConnection::loadPassword() {
    const QPointer<TSystemConnection> self(this);
    PasswordPlace place = PasswordPlace::Nowhere;
    const QString password = readProxyPassword(&place);
    if (!self)
        return;
    m_password->setText(password);
    m_password->setReadOnly(false);
    m_passwordLoaded = true;
    showPasswordPlace(place, !password.isEmpty());
}

void TSystemConnection::storePassword() {
    m_passwordPause.stop();
    if (!m_passwordEdited || m_storingPassword)
        return;
    m_passwordEdited = false;
    if (ProgramFolder::current().isReadOnly())
        return;
    const QString password = m_password->text();
    const QPointer<TSystemConnection> self(this);
    m_storingPassword = true;
    const PasswordPlace place = storeProxyPassword(password);
    if (!self)
        return;
    m_storingPassword = false;
    showPasswordPlace(place, !password.isEmpty());
    // Typed on while the keyring answered: that is stored next.
    if (m_passwordEdited)
        m_passwordPause.start();
}

void TSystemConnection::showPasswordPlace(PasswordPlace place, bool hasPassword) {
    const bool inFile = place == PasswordPlace::File && hasPassword;
    if (inFile) {
        const QString file = QDir::toNativeSeparators(proxyPasswordFile());
        m_passwordPlace->setText(uiText(texts::NetStream::PasswordInFile) + u' ' + file);
        m_passwordPlace->setToolTip(file); // a long path may be cut at the page's edge
    }
    m_passwordPlace->setVisible(inFile);
}

} // namespace qor
