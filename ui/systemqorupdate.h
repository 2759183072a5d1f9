#pragma once

#include "options/updater.h"
#include "ui/optionscontext.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qor {

// The update page: the version this is, the newest one the update server offers with its
// changes, and one button that first checks and then, when there is something newer, updates.
// The updater belongs to the main window, so an update goes on when the page is left and its
// success is told even then.
class TSystemQORUpdate : public QWidget {
    Q_OBJECT
public:
    explicit TSystemQORUpdate(const OptionsContext& context, QWidget* parent = nullptr);

    // The main window's updater, made on first use with setup (this program's own by
    // default); when it reports success the main window says so.
    static update::Updater& mainWindowUpdater(MainWindow& window,
                                              const std::function<update::Updater::Setup()>& setup =
                                                  &update::Updater::setupOfThisProgram);

    QLabel* latestVersion() const { return m_latest; }
    QPlainTextEdit* changes() const { return m_changes; }
    QPushButton* button() const { return m_button; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* status() const { return m_status; }
    // 0: the button checks; 1: it updates.
    int mark() const { return m_mark; }

private:
    void click();
    void showState();

    update::Updater& m_updater;
    QLabel* m_latest;
    QPlainTextEdit* m_changes;
    QPushButton* m_button;
    QProgressBar* m_progress;
    QLabel* m_status;
    int m_mark = 0;
};

} // namespace qor
