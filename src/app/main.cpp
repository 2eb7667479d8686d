#include <QApplication>

#include "frame/mainform.h"
#include "layout/ui/reflowdialog.h"
#include "model/presets.h"
#include "render/tiedraw.h"
#include "services/ui/messageform.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    sv::initpresets();
    // The curve operations reach the tie geometry and curve drawer of the renderer.
    sv::installtiedrawers();
    QApplication::setApplicationName(QStringLiteral("Scorevane 8"));
    sv::Tqtuihooks uihooks;
    sv::installuihooks(&uihooks);
    int result = 0;
    {
        QStringList arguments = QApplication::arguments();
        arguments.removeFirst();
        sv::TMainForm frame(arguments);
        if (frame.terminating) return 1;
        sv::installreflowforms(&frame);
        frame.showbysettings();
        result = app.exec();
    }
    sv::installuihooks(nullptr);
    return result;
}
