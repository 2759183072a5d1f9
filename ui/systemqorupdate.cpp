/*
 * Builds the update page and keeps it in step with one updater owned by the main window, so a
 * check or an update outlives any page that shows it. mainWindowUpdater finds that updater or
 * makes it. The constructor lays out the widgets and connects the updater's checked, updated and
 * failed signals to showState, and its progress signal to the bar. Each click and each of those
 * signals ends in showState, which rebuilds the button, its mark and the labels from the updater's
 * state alone.
 */
#include "ui/systemqorupdate.h"

#include "core/language.h"
#include "core/version.h"
#include "ui/mainwindow.h"

#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace qor {

using update::Updater;

// Only direct children are searched, by type, so setup runs only when the window has no updater
// yet.
update::Updater& TSystemQORUpdate::mainWindowUpdater(MainWindow& window,
                                                     const std::function<Updater::Setup()>& setup) {
    if (auto* existing = window.findChild<Updater*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    auto* updater = new Updater(setup(), &window);
    // Connected only when the updater is made, so a page opened later adds no second message box.
    connect(updater, &Updater::updated, &window, [&window] {
        // After the signal has been handled everywhere: the box waits in its own loop.
        QTimer::singleShot(0, &window, [&window] {
            QMessageBox::information(&window, QLatin1StringView(kAppTitle),
                                     uiText(texts::Options::SuccessUpdate), QMessageBox::Ok);
        });
    });
    return *updater;
}

TSystemQORUpdate::TSystemQORUpdate(const OptionsContext& context, QWidget* parent)
    : QWidget(parent)
    , m_updater(mainWindowUpdater(context.mainWindow))
    , m_latest(new QLabel(QStringLiteral("--")))
    , m_changes(new QPlainTextEdit)
    , m_button(new QPushButton)
    , m_progress(new QProgressBar)
    , m_status(new QLabel) {
    const LanguageFile language;
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->addWidget(new QLabel(language.text(texts::Options::CurrentVersion)), 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("%1 (%2)").arg(QLatin1StringView(kBuildText),
                                                               QLatin1StringView(kBuildDate))),
                      0, 1);
    layout->addWidget(new QLabel(language.text(texts::Options::LatestVersion)), 1, 0);
    layout->addWidget(m_latest, 1, 1);
    layout->addWidget(m_changes, 2, 0, 1, 2);
    layout->addWidget(m_status, 3, 0, 1, 2);
    layout->addWidget(m_progress, 4, 0, 1, 2);
    layout->addWidget(m_button, 5, 1, Qt::AlignRight);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);

    QFont bold = m_latest->font();
    bold.setBold(true);
    m_latest->setFont(bold);
    m_latest->setWordWrap(true);
    m_changes->setReadOnly(true);
    m_changes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_status->setWordWrap(true);
    m_progress->setVisible(false);

    connect(m_button, &QPushButton::clicked, this, &TSystemQORUpdate::click);
    connect(&m_updater, &Updater::checked, this, &TSystemQORUpdate::showState);
    connect(&m_updater, &Updater::updated, this, &TSystemQORUpdate::showState);
    connect(&m_updater, &Updater::failed, this, &TSystemQORUpdate::showState);
    // The bar counts kilobytes plus one, and the last step is added only once every byte has come,
    // so it reads full only then. With a total of 5000 the range is 0 to 5: 4500 received gives 4,
    // and 5000 gives 5. A total under 1024 still gets a range of 0 to 1.
    connect(&m_updater, &Updater::progress, this, [this](qint64 received, qint64 total) {
        // Sizes are bounded well below what an int holds in kilobytes.
        m_progress->setRange(0, int(total / 1024) + 1);
        m_progress->setValue(int(received / 1024) + (received == total ? 1 : 0));
    });
    showState();
}

void TSystemQORUpdate::click() {
    m_status->clear();
    // Only showState sets the mark, to 1 when it showed a newer version, so the button does what
    // its text says.
    if (m_mark == 0)
        m_updater.check();
    else
        m_updater.update();
    // Shows the state the call leaves the updater in, without waiting for its next signal.
    showState();
}

// What the updater knows, as this page shows it; a page opened later shows the same.
void TSystemQORUpdate::showState() {
    const LanguageFile language;
    const Updater::State state = m_updater.state();
    const bool newer = m_updater.newVersionAvailable();
    // Every call starts from the check button; only Checked, Updating or Updated with a newer
    // version turns it into the update button.
    m_mark = 0;
    m_button->setText(language.text(texts::Options::CheckUpdates));
    m_button->setEnabled(state != Updater::State::Checking);
    m_progress->setVisible(state == Updater::State::Updating);
    if (state == Updater::State::Checked || state == Updater::State::Updating ||
        state == Updater::State::Updated) {
        if (newer) {
            m_latest->setText(m_updater.description());
            m_changes->setPlainText(m_updater.changes().join(u'\n'));
            m_mark = 1;
            m_button->setText(language.text(texts::Options::Update));
        } else {
            m_latest->setText(language.text(texts::Options::NoUpdates));
            m_changes->clear();
        }
    }
    // This runs after the block above. For Updating with a newer version, the button first reads
    // Update, then Updating and disabled, with the mark left at 1.
    if (state == Updater::State::Updating) {
        m_button->setText(language.text(texts::Options::Updating));
        m_button->setEnabled(false);
    } else if (state == Updater::State::Updated) {
        m_button->setEnabled(false);
        m_status->setText(language.text(texts::Options::UpdateReady));
    } else if (state == Updater::State::Failed) {
        // Failed skips the block above: the latest version and the changes keep what they showed,
        // and the mark of 0 lets the button check again.
        m_status->setText(m_updater.errorText());
    }
}

} // namespace qor
