#include <QApplication>
#include <QMainWindow>

#include "model/presets.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    sv::initpresets();
    QApplication::setApplicationName(QStringLiteral("Scorevane 8"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Scorevane 8"));
    frame.resize(1024, 768);
    frame.show();
    return app.exec();
}
