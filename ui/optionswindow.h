#pragma once

#include "ui/optionscontext.h"
#include "widgets/skinwindowframe.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>

class QAbstractButton;
class QButtonGroup;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace qor {

// The options window: a bar of three groups of page buttons on the left, the page of the
// pressed button on the right. Each click builds a fresh page and frees the one before; every
// page stores its changes at once, so there is nothing to confirm or cancel. Made once at
// start-up and hidden; the Options command shows it.
class TForm4 : public QWidget {
    Q_OBJECT
public:
    enum class Group { System, Player, Interface };
    enum class PageId {
        SystemGeneral,
        SystemConnection,
        SystemQORUpdate,
        QORX,
        PlayerGeneral,
        PlayerPlaylist,
        PlayerHotKeys,
        PlayerFileAssociation,
        PlayerTray,
        InterfaceSkins,
        InterfaceLang,
    };
    // What shows below the skin's title bar; the button bar's place is in the window.
    static constexpr QSize kClientSize{550, 288};
    static constexpr int kClientTop = SkinWindowFrame::kTitleHeight;
    static constexpr QRect kBar{6, kClientTop + 6, 185, 271};
    static constexpr int kShowAnimationMs = 280;

    explicit TForm4(const OptionsContext& context, QWidget* parent = nullptr);
    ~TForm4() override;

    // The page on show (none before the first show), and which one it is.
    QWidget* currentPage() const { return m_page; }
    PageId currentPageId() const { return m_pageId; }

    bool isGroupOpen(Group group) const;
    // Opening creates the group's buttons with their captions from the language file, the
    // page on show pressed; closing frees them.
    void setGroupOpen(Group group, bool open);
    QAbstractButton* groupCaption(Group group) const;
    // Null while its group is closed.
    QAbstractButton* pageButton(PageId page) const;

public Q_SLOTS:
    // What the Options command does: the window shown, raised and active.
    void showOptions();
    // What a click on the page's button does (the button pressed in its group).
    void buildPage(PageId page);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct GroupBar {
        QToolButton* caption = nullptr;
        QWidget* frame = nullptr; // the buttons, while the group is open
        QButtonGroup* buttons = nullptr;
    };
    void retranslateCaptions();
    void freeGivenUpPages();
    void showPageAnimated(QWidget* page);
    GroupBar& bar(Group group) { return m_groups[std::size_t(group)]; }
    const GroupBar& bar(Group group) const { return m_groups[std::size_t(group)]; }

    OptionsContext m_context;
    std::array<GroupBar, 3> m_groups;
    QVBoxLayout* m_barLayout;
    QPointer<QWidget> m_page;
    QList<QPointer<QWidget>> m_givenUp; // hidden, waiting to be freed
    static constexpr int kRetryFreeingMs = 100;
    PageId m_pageId = PageId::SystemGeneral;
    QPointer<QVariantAnimation> m_showAnimation;
    bool m_shownOnce = false;
};

} // namespace qor
