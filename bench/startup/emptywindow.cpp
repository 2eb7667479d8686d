// The anchor of the start-up timing: an empty main window of the given
// size, started and shown as the editor's main window is.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Anchor"));
    const int width = argc > 2 ? QString::fromLocal8Bit(argv[1]).toInt() : 1275;
    const int height = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1350;
    window.setGeometry(0, 0, width, height);
    window.show();
    return app.exec();
}
