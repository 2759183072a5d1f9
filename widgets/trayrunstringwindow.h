#pragma once

#include "skin/skinmanager.h"

#include <QWidget>

namespace qor {

class TQORRunString;

// The strip above the tray panel that scrolls the current track line.
class TrayRunStringWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{248, 20};

    explicit TrayRunStringWindow(const skin::SkinManager& skins, QWidget* parent = nullptr);

    TQORRunString* runString() const { return m_runString; }

Q_SIGNALS:
    // The mouse came over the text, or left it.
    void entered();
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const skin::SkinManager& m_skins;
    TQORRunString* m_runString;
};

} // namespace qor
