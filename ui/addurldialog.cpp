/*
 * Asks, in a modal dialog that stays on top, for a stream address and an optional station name.
 * Once the dialog closes, entry() turns an accepted, non-empty address into a playlist entry
 * through streamEntry. Both boxes are watched, so a click selects their whole text.
 */
#include "ui/addurldialog.h"

#include "core/language.h"
#include "playlist/filetags.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace qor {

AddUrlDialog::AddUrlDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_address(new QLineEdit(this))
    , m_name(new QLineEdit(this)) {
    setObjectName(QStringLiteral("AddUrlDialog"));
    const LanguageFile language;
    setWindowTitle(language.text(texts::NetStream::AddURL));
    setModal(true);
    m_address->setObjectName(QStringLiteral("address"));
    m_name->setObjectName(QStringLiteral("name"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("URL:"), m_address);
    form->addRow(language.text(texts::NetStream::StationName) + u':', m_name);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(language.text(texts::Main::Open), QDialogButtonBox::AcceptRole);
    buttons->addButton(language.text(texts::Main::Cancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    for (QLineEdit* box : {m_address, m_name})
        box->installEventFilter(this);
    // The dialog is at least 283 pixels wide, wider when the translated labels need it, and is
    // centred on the primary screen's work area when there is one.
    setFixedWidth(std::max(283, sizeHint().width()));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString AddUrlDialog::address() const {
    return m_address->text().trimmed();
}

QString AddUrlDialog::stationName() const {
    return m_name->text().trimmed();
}

QString AddUrlDialog::entry() const {
    // Cancelling, closing, or accepting with only blanks in the address gives an empty string.
    // Because address() trims, "  " counts as empty, while an empty station name is allowed.
    if (result() != Accepted || address().isEmpty())
        return {};
    return streamEntry(address(), stationName());
}

bool AddUrlDialog::eventFilter(QObject* watched, QEvent* event) {
    // A click into a box selects all of it, so a pasted address replaces the old one.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    // The event is passed on, never consumed, so the box still handles the click.
    return QDialog::eventFilter(watched, event);
}

} // namespace qor
