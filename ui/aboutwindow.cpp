/*
 * Builds the modal About dialog. The constructor lays out fixed labels and the Ok button in a
 * grid, then attaches the skin frame. The language-dependent texts, the icon and the links are
 * filled in showEvent each time the dialog is shown. Because the window's size depends on those
 * texts, showEvent also fixes the size and centres the window after filling them.
 */
#include "ui/aboutwindow.h"

#include "core/language.h"
#include "core/version.h"
#include "widgets/skinwindowframe.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace qor {

namespace {

// Below the skin's title bar.
constexpr QSize kSize{293, 192 + SkinWindowFrame::kTitleHeight};

} // namespace

AboutWindow::AboutWindow(const skin::SkinManager& skins, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_icon(new QLabel(this))
    , m_author(new QLabel(this))
    , m_betaTest(new QLabel(this))
    , m_thanks(new QLabel(this))
    , m_links(new QLabel(this)) {
    setObjectName(QStringLiteral("AboutWindow"));
    setWindowTitle(QLatin1StringView(kAppTitle));
    setModal(true);

    auto* name = new QLabel(QLatin1StringView(kAppTitle), this);
    QFont bold = name->font();
    bold.setBold(true);
    QFont large = bold;
    // The name is 1.3 times the bold font's point size, so it scales with the desktop font.
    large.setPointSizeF(bold.pointSizeF() * 1.3);
    name->setFont(large);
    auto* beta = new QLabel(QStringLiteral("Beta"), this);
    auto* build = new QLabel(buildText(), this);
    build->setObjectName(QStringLiteral("build"));
    // Links are opened in the desktop's browser when clicked, not only signalled.
    m_links->setOpenExternalLinks(true);
    m_links->setObjectName(QStringLiteral("links"));
    m_author->setObjectName(QStringLiteral("author"));
    // Each credit block is a heading and a line of names under it: side by side they are wider
    // than the box.
    m_betaTest->setFont(bold);
    m_thanks->setFont(bold);
    auto* testers = new QLabel(QStringLiteral("Everyone who reports a problem"), this);
    auto* projects = new QLabel(QStringLiteral("The GStreamer, Qt and TagLib projects"), this);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setVerticalSpacing(2);
    // The icon spans rows 0 to 2 in column 0, beside the name, build and author. The credits below
    // it span all three columns, and column 1 takes the spare width.
    layout->addWidget(m_icon, 0, 0, 3, 1, Qt::AlignTop);
    layout->addWidget(name, 0, 1);
    layout->addWidget(beta, 0, 2, Qt::AlignRight);
    layout->addWidget(build, 1, 1, 1, 2);
    layout->addWidget(m_author, 2, 1, 1, 2);
    layout->addWidget(m_betaTest, 3, 0, 1, 3);
    layout->addWidget(testers, 4, 0, 1, 3);
    layout->addWidget(m_thanks, 5, 0, 1, 3);
    layout->addWidget(projects, 6, 0, 1, 3);
    layout->addWidget(m_links, 7, 0, 1, 2);
    layout->addWidget(ok, 7, 2);
    layout->setColumnStretch(1, 1);
    SkinWindowFrame::attach(*this, skins, QStringLiteral("ABOUT_TITLE"), false);
}

QString AboutWindow::buildText() {
    // mid(5) drops the first five characters, so a kBuildText of five characters or fewer leaves
    // only " (date)".
    return QLatin1StringView(kBuildText).mid(5) + QStringLiteral(" (") +
           QLatin1StringView(kBuildDate) + u')';
}

void AboutWindow::showEvent(QShowEvent* event) {
    // Filling the texts on each show, rather than once in the constructor, picks up the language
    // file as it is at that moment.
    m_icon->setPixmap(windowIcon().pixmap(48, 48));
    const LanguageFile language;
    using namespace texts;
    m_author->setText(language.text(Main::Author) + QStringLiteral(": ") +
                      QLatin1StringView(kAuthor));
    m_betaTest->setText(language.text(Main::BetaTest));
    m_thanks->setText(language.text(Main::SpecialThx));
    // The version-history text is HTML-escaped because it is placed inside rich text, while the
    // two URLs go in as they are.
    m_links->setText(QStringLiteral("<a href=\"%1\">%2</a> · <a href=\"%3\">FAQ</a>")
                         .arg(QLatin1StringView(kReadmeUrl),
                              language.text(Main::VersionHistory).toHtmlEscaped(),
                              QLatin1StringView(kIssuesUrl)));
    // Its own size, unless a language's texts or the desktop's font need more.
    setFixedSize(kSize.expandedTo(layout()->totalMinimumSize()));
    // Centring comes after setFixedSize so that rect() already holds the final size. With no
    // primary screen, the position is left to the platform.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace qor
