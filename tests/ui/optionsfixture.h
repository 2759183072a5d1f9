#pragma once

// The player's parts and windows as start-up puts them together, with the options window
// over them: what a test of an options page builds on.
#include "core/language.h"
#include "playerfixture.h"
#include "ui/optionscontext.h"
#include "ui/optionswindow.h"
#include "ui/playeractions.h"
#include "ui/playlistwindow.h"

#include <QCoreApplication>

namespace qor::test {

class OptionsFixture : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        m_savedPresence = languagePresence();
        setLanguagePresence(detectLanguages());
    }
    void TearDown() override {
        setLanguagePresence(m_savedPresence);
        PlayerFixture::TearDown();
    }

    // The page that a click on its button builds, of its class.
    template <typename Page> Page* openPage(TForm4::PageId id) {
        options.buildPage(id);
        return qobject_cast<Page*>(options.currentPage());
    }
    // Pages given up are freed once control is back in the event loop.
    static void freeGivenUpPages() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    PlaylistWindow playlist{engine, state, tabs, main.actions(), skins};
    OptionsContext context{main, playlist, engine, sound, skins};
    TForm4 options{context};

private:
    LanguagePresence m_savedPresence;
};

} // namespace qor::test
