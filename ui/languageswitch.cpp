#include "ui/languageswitch.h"

#include "core/language.h"
#include "core/qttranslation.h"
#include "options/optionstore.h"
#include "ui/mainwindow.h"
#include "ui/optionswindow.h"
#include "ui/playlistwindow.h"

#include <QApplication>
#include <QDialog>
#include <vector>

namespace qor {

namespace {

// Hidden and shown again, a window reads its texts anew as it shows. The window manager may
// place a window it maps as it likes: it goes back where it was.
void reshow(QWidget* window) {
    if (!window || !window->isVisible() || window->isMinimized())
        return;
    const QPoint place = window->pos();
    window->hide();
    window->show();
    if (window->pos() != place)
        window->move(place);
}

// The top-level windows of that name that show now.
std::vector<QWidget*> shownWindows(const char* objectName) {
    std::vector<QWidget*> found;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == QLatin1StringView(objectName))
            found.push_back(window);
    return found;
}

} // namespace

void switchLanguage(const QString& fileName, const OptionsContext& context, TForm4* options) {
    options::store(setting::Language::Current, fileName);
    const QString path = LanguageFile::currentPath();
    applyQtTranslation(path.isEmpty() ? LanguageFile::currentName() : path);
    retextOpenWindows(context, options);
}

void retextOpenWindows(const OptionsContext& context, TForm4* options) {
    MainWindow& main = context.mainWindow;
    reshow(&main);
    // Also what the tray reaches while the window is away: the menu, the panel, the hints.
    main.applyLanguage();
    main.setVolumeHint(main.volumeHint());

    for (const char* name :
         {"TrackInfoWindow", "QueueManager", "TrayPanel", "StreamInfoWindow", "TForm8"})
        for (QWidget* window : shownWindows(name))
            reshow(window);

    const bool optionsShown = options && options->isVisible();
    if (optionsShown) {
        // An open group's buttons were captioned when it opened: it opens anew.
        std::vector<TForm4::Group> open;
        for (TForm4::Group group :
             {TForm4::Group::Interface, TForm4::Group::System, TForm4::Group::Player}) {
            if (options->isGroupOpen(group)) {
                options->setGroupOpen(group, false);
                open.push_back(group);
            }
        }
        reshow(options);
        for (TForm4::Group group : open)
            options->setGroupOpen(group, true);
    }

    if (context.playlistWindow.isVisible()) {
        reshow(&context.playlistWindow);
        // The window the user is working in stays in front.
        if (optionsShown)
            options->showOptions();
    }

    // About waits in a loop of its own while it shows modally: hiding it would close it.
    for (QWidget* about : shownWindows("AboutWindow"))
        if (!about->isModal())
            reshow(about);
}

} // namespace qor
