#pragma once

#include <QWidget>

class QLabel;

namespace qor {

// The player's main window. Closing it ends the program.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(bool configCreated, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void tellConfigCreated();

    QLabel* m_title = nullptr;
    bool m_configCreated = false;
    bool m_shownOnce = false;
};

} // namespace qor
