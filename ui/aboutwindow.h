#pragma once

#include <QDialog>

class QLabel;

namespace qor {

namespace skin {
class SkinManager;
}

// The About box: name, build, author, thanks and the project's links.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(const skin::SkinManager& skins, QWidget* parent = nullptr);

    // "Beta Build 745" less its first five characters, with the date: "Build 745 (22.09.2013)".
    static QString buildText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_icon;
    QLabel* m_author;
    QLabel* m_betaTest;
    QLabel* m_thanks;
    QLabel* m_links;
};

} // namespace qor
