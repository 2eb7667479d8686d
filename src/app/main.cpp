#include <QApplication>
#include <QMainWindow>

#include "layout/ui/reflowdialog.h"
#include "model/presets.h"
#include "operations/texttypes.h"
#include "render/tiedraw.h"
#include "services/ui/messageform.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    sv::initpresets();
    // The curve operations reach the tie geometry and curve drawer of the renderer.
    sv::installtiedrawers();
    // The model's walks guess text types through the score operations.
    sv::installtexttypeguessing();
    QApplication::setApplicationName(QStringLiteral("Scorevane 8"));
    sv::Tqtuihooks uihooks;
    sv::installuihooks(&uihooks);
    QMainWindow frame;
    sv::mainformwidget = &frame;
    frame.setWindowTitle(QStringLiteral("Scorevane 8"));
    frame.resize(1024, 768);
    sv::installreflowforms(&frame);
    frame.show();
    return app.exec();
}
