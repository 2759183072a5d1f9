#pragma once

#include "skin/skinmanager.h"

#include <QAbstractButton>

namespace qor {

// A button drawn from a skin section's state frames: normal, hot under the mouse, pressed
// while held or checked, disabled.
class SkinButton : public QAbstractButton {
    Q_OBJECT
public:
    SkinButton(const skin::SkinManager& skins, const QString& section, QWidget* parent = nullptr);

    QString section() const { return m_section; }
    void setSection(const QString& section);
    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    const skin::SkinManager& m_skins;
    QString m_section;
    bool m_hot = false;
};

} // namespace qor
