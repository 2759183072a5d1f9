/*
 * A small main window: a label with the build text, an optional notice that the configuration file
 * was created, and a close that ends the event loop.
 */
#include "app/mainwindow.h"

#include "app/version.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace qor {

MainWindow::MainWindow(bool configCreated, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
    , m_configCreated(configCreated) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QLatin1StringView(kAppTitle));
    auto* layout = new QVBoxLayout(this);
    m_title->setText(QStringLiteral("QOR :: %1").arg(QLatin1StringView(kBuildText)));
    layout->addWidget(m_title);
    resize(275, 116);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_shownOnce limits the notice to the first show, so restoring or reshowing the window never
    // repeats it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        if (m_configCreated) {
            // After the window is up, so the box has the player behind it.
            QTimer::singleShot(0, this, &MainWindow::tellConfigCreated);
        }
    }
}

void MainWindow::tellConfigCreated() {
    QMessageBox::information(this, QLatin1StringView(kAppTitle),
                             QStringLiteral("Configuration file has been created."),
                             QMessageBox::Ok);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The close is accepted, then the event loop is told to quit, so the program ends even if
    // other windows stay open.
    event->accept();
    QCoreApplication::quit();
}

} // namespace qor
