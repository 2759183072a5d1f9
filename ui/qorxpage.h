#pragma once

#include "ui/optionscontext.h"

#include <QRgb>
#include <QWidget>

class QLabel;
class QPushButton;
class QRadioButton;

namespace qor {

class QorxDevice;

// The options page of the display device: a panel that says where it was found (sky blue) or
// that it was not (red), the search of the serial ports, and the font it shows texts in. The
// device and its search belong to the main window, so a search goes on when the page is left
// and a page built meanwhile shows it running.
class TQORX : public QWidget {
    Q_OBJECT
public:
    explicit TQORX(const OptionsContext& context, QWidget* parent = nullptr);

    static constexpr QRgb kFoundColour = 0xFFA6CAF0;
    static constexpr QRgb kNotFoundColour = 0xFFFF3B3B;

    QLabel* panel() const { return m_panel; }
    QPushButton* refreshButton() const { return m_refresh; }
    QRadioButton* regularFont() const { return m_regular; }
    QRadioButton* boldFont() const { return m_bold; }

private:
    void search();
    // What QOR.ini says of the device.
    void showStored();
    void showFound(const QString& port, const QString& info);
    void showNotFound();
    void showPanel(const QString& text, QRgb colour);

    QorxDevice& m_device;
    QLabel* m_panel;
    QPushButton* m_refresh;
    QRadioButton* m_regular;
    QRadioButton* m_bold;
};

} // namespace qor
