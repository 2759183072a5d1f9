// The floor of a start-up: the least a Qt Widgets program does to show a frameless window of
// the main window's size. bench/player-cpu.sh times it exactly as it times the players, from
// starting the process to the window being mapped, and takes its memory the same way.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("minimal_window"));
    window.setFixedSize(330, 140);
    window.show();
    return QApplication::exec();
}
