/*
 * Builds two tool windows framed by the skin's title bar: one shows a track's fields as read-only
 * rows of a form inside a group box, the other lists stream tag rows in a flat table. Each show
 * call drops what the window held before, fills it from its arguments, then shows and raises the
 * window. In TrackInfoWindow the last field passed gets a button beside it that opens that field's
 * value in the file manager.
 */
#include "ui/trackinfowindow.h"

#include "platform/filemanager.h"
#include "widgets/skinwindowframe.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qor {

// The form is laid out on the group box, so every row added later sits inside the group's frame
// and under its title.
TrackInfoWindow::TrackInfoWindow(const skin::SkinManager& skins, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_group(new QGroupBox(this))
    , m_form(new QFormLayout(m_group)) {
    setObjectName(QStringLiteral("TrackInfoWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_group);
    m_form->setLabelAlignment(Qt::AlignRight);
    setMinimumWidth(360);
    SkinWindowFrame::attach(*this, skins, QStringLiteral("TAGS_V_TITLE"), true);
}

void TrackInfoWindow::show(const QString& title, const QString& groupTitle,
                           const QList<trackinfo::Field>& fields) {
    // Every opening fills every field anew.
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    setWindowTitle(title);
    m_group->setTitle(groupTitle);
    // An empty field list leaves the form empty; a single field is also the last one and gets the
    // locate button.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const trackinfo::Field& field = fields[i];
        QWidget* value = nullptr;
        if (field.multiline) {
            auto* text = new QPlainTextEdit(field.value);
            text->setReadOnly(true);
            text->setFixedHeight(60);
            value = text;
        } else {
            auto* line = new QLineEdit(field.value);
            line->setReadOnly(true);
            // Starts the view at the beginning of the value, so a long path shows its start rather
            // than its end.
            line->setCursorPosition(0);
            value = line;
        }
        // Only the final field is treated as the location, so callers must pass the file's path
        // last.
        if (i == fields.size() - 1) {
            // The location: a button beside it shows the file in the file manager.
            auto* row = new QWidget;
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->addWidget(value);
            auto* locate = new QToolButton;
            locate->setText(QStringLiteral("…"));
            // The path is copied into the lambda, so the button keeps working after the caller's
            // field list is gone.
            const QString path = field.value;
            connect(locate, &QToolButton::clicked, this, [path] { showInFileManager(path); });
            rowLayout->addWidget(locate);
            value = row;
        }
        m_form->addRow(field.caption, value);
    }
    adjustSize();
    QWidget::show();
    raise();
}

// Only single-line fields are collected; values shown in multiline plain-text boxes are left out.
QStringList TrackInfoWindow::values() const {
    QStringList values;
    for (const QLineEdit* line : findChildren<QLineEdit*>())
        values << line->text();
    return values;
}

StreamInfoWindow::StreamInfoWindow(const skin::SkinManager& skins, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , m_table(new QTreeWidget(this)) {
    setObjectName(QStringLiteral("StreamInfoWindow"));
    setWindowTitle(QStringLiteral("NetStreamInfo"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    m_table->setRootIsDecorated(false);
    m_table->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The title bar's height is added so that the area below the frame stays 260 pixels tall.
    resize(460, 260 + SkinWindowFrame::kTitleHeight);
    SkinWindowFrame::attach(*this, skins, QStringLiteral("TAGS_V_TITLE"), true);
}

void StreamInfoWindow::show(const QStringList& headers, const QList<QStringList>& rows) {
    // Clearing first keeps rows from an earlier stream from piling up under the new ones.
    m_table->clear();
    m_table->setHeaderLabels(headers);
    for (const QStringList& row : rows)
        m_table->addTopLevelItem(new QTreeWidgetItem(row));
    QWidget::show();
    raise();
}

} // namespace qor
