// The Interface group of the options window over the player's real windows, with 50 skin
// packages (each with a teaser) beside the shipped ones: building the skins page and the
// language page, one change of language re-texting every open window (one stall of the UI
// thread each, budget 50 ms), and one paint of the skin list after a scroll step (budget: a
// frame, 16 ms).
//
//   QT_QPA_PLATFORM=offscreen build-release/bin/interface_pages_bench
#include "core/programfolder.h"
#include "playerwindows.h"
#include "ui/interfacelang.h"
#include "ui/interfaceskins.h"
#include "ui/languageswitch.h"
#include "ui/optionswindow.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

using namespace qor;

namespace {

constexpr int kPackages = 50;

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Packages as a skin maker's zip tool writes them: skin.ini and a 100 x 100 teaser.
void makePackages(const QString& skinFolder) {
    QTemporaryDir work;
    for (int i = 0; i < kPackages; ++i) {
        const QString dir = work.filePath(QString::number(i));
        QDir().mkpath(dir);
        writeFile(dir + QStringLiteral("/skin.ini"),
                  QStringLiteral("[GLOBALINFO]\nAUTHOR=Maker %1\nVERSION=1.%1\n"
                                 "DESCRIPTION=A generated skin with a description long enough "
                                 "to wrap over two lines of the list, number %1\n"
                                 "[BUTTON_HUGE]\nColor=#405060\nHotColor=#f0a000\n")
                      .arg(i)
                      .toUtf8());
        QImage teaser(100, 100, QImage::Format_RGB32);
        teaser.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        teaser.save(&buffer, "BMP");
        writeFile(dir + QStringLiteral("/skin_teaser.bmp"), bmp);
        QProcess::execute(
            QStringLiteral("cmake"),
            {QStringLiteral("-E"), QStringLiteral("chdir"), dir, QStringLiteral("cmake"),
             QStringLiteral("-E"), QStringLiteral("tar"), QStringLiteral("cf"),
             QStringLiteral("%1/Generated%2.asz").arg(skinFolder).arg(i, 2, 10, QLatin1Char('0')),
             QStringLiteral("--format=zip"), QStringLiteral("skin.ini"),
             QStringLiteral("skin_teaser.bmp")});
    }
}

// The player as start-up builds it, every window of interest showing.
struct Player : bench::PlayerWindows {
    Player() {
        makePackages(ProgramFolder::current().searchPath(QStringLiteral("Skins")).constFirst());
        build(Style::Default);
        main->show();
        playlist->show();
        options->show();
        options->setGroupOpen(TForm4::Group::Interface, true);
        QCoreApplication::processEvents();
    }
};

Player* g_player = nullptr;

// Milliseconds of what, with the paints it causes.
template <typename F> double timed(F&& what) {
    QElapsedTimer clock;
    clock.start();
    what();
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e6;
}

void BuildSkinsPage(benchmark::State& state) {
    for (auto _ : state) {
        const double ms =
            timed([] { g_player->options->buildPage(TForm4::PageId::InterfaceSkins); });
        state.SetIterationTime(ms / 1000);
    }
    state.counters["skins"] =
        double(qobject_cast<TInterfaceSkins*>(g_player->options->currentPage())->list()->count());
}
BENCHMARK(BuildSkinsPage)->UseManualTime()->Unit(benchmark::kMillisecond);

void BuildLanguagePage(benchmark::State& state) {
    for (auto _ : state) {
        const double ms =
            timed([] { g_player->options->buildPage(TForm4::PageId::InterfaceLang); });
        state.SetIterationTime(ms / 1000);
    }
}
BENCHMARK(BuildLanguagePage)->UseManualTime()->Unit(benchmark::kMillisecond);

// English and Russian by turns, with the main window, the playlist window and the options
// window (its Interface group open, on the language page) showing.
void SwitchLanguageInEveryWindow(benchmark::State& state) {
    g_player->options->buildPage(TForm4::PageId::InterfaceLang);
    bool english = false;
    double longest = 0;
    for (auto _ : state) {
        english = !english;
        const QString file =
            english ? QStringLiteral("English.lng") : QStringLiteral("Russian.lng");
        const double ms =
            timed([&] { switchLanguage(file, *g_player->context, g_player->options.get()); });
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(SwitchLanguageInEveryWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// The skin list scrolled by a tenth of its page and painted at once, top to bottom and back.
void PaintSkinListScrolling(benchmark::State& state) {
    g_player->options->buildPage(TForm4::PageId::InterfaceSkins);
    QListWidget* list = qobject_cast<TInterfaceSkins*>(g_player->options->currentPage())->list();
    QScrollBar* bar = list->verticalScrollBar();
    int step = std::max(bar->pageStep() / 10, 1);
    double longest = 0;
    for (auto _ : state) {
        if (bar->value() + step > bar->maximum() || bar->value() + step < 0)
            step = -step;
        const double ms = timed([&] {
            bar->setValue(bar->value() + step);
            list->viewport()->repaint();
        });
        longest = std::max(longest, ms);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["longest_ms"] = longest;
}
BENCHMARK(PaintSkinListScrolling)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SoundLibrary::initialiseGStreamer();
    Player player;
    g_player = &player;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_player = nullptr;
    return 0;
}
