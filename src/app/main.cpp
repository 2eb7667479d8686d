#include <QApplication>

#include "dialogs/optionsdialog.h"
#include "dialogs/stavesizedlg.h"
#include "frame/mainform.h"
#include "layout/ui/reflowdialog.h"
#include "model/presets.h"
#include "platform/filenames.h"
#include "platform/memory.h"
#include "print/ui/pagelayoutdialog.h"
#include "services/programstate.h"
#include "operations/texttypes.h"
#include "render/tiedraw.h"
#include "services/ui/infowindows.h"
#include "services/ui/messageform.h"

#include <exception>

namespace {

// Errors that escape an event handler go to the frame's exception window
// instead of ending the program.
class Tapplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception &e) {
            if (sv::TMainForm *form = sv::mainform()) form->handleexception(e.what());
        }
        return false;
    }
};

// The core's hooks with the stave size question of a new score.
class Tprogramhooks : public sv::Tqtuihooks {
public:
    bool askstavesize(double &size) override { return sv::runstavesizedialog(size, sv::mainform()); }
};

// The Options dialog's page layout: the default one for new scores, or the
// open score's.
bool optionspagelayout(bool scoreloaded, sv::Tpagesetup &setup, double &stavesize, bool &inches)
{
    std::string name = sv::mainform()->showndocument().path;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
    const QString caption = scoreloaded ? QStringLiteral("Layout setup  for ") + QString::fromStdString(name)
                                        : QStringLiteral("Default page layout");
    int units = inches ? 0 : 1;
    if (!sv::runpagelayoutdialog(sv::mainform(), scoreloaded ? &sv::mainform()->shownscore() : nullptr, caption, scoreloaded, setup, stavesize, units)) return false;
    inches = units == 0;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    sv::platform::keepfreedmemory();
    // A file named like one of Qt's options is still a file.
    sv::platform::Tcommandline commandline = sv::platform::splitcommandline(argc, argv);
    int qtargc = int(commandline.forqt.size()) - 1;
    Tapplication app(qtargc, commandline.forqt.data());
    sv::initpresets();
    // The curve operations reach the tie geometry and curve drawer of the renderer.
    sv::installtiedrawers();
    // The model's walks guess text types through the score operations.
    sv::installtexttypeguessing();
    QApplication::setApplicationName(QStringLiteral("Scorevane 8"));
    Tprogramhooks uihooks;
    sv::installuihooks(&uihooks);
    int result = 0;
    {
        // From the bytes left after Qt took its own options: a file name
        // need not be in the system's encoding.
        QStringList arguments;
        for (const std::string &file : commandline.files) arguments << sv::platform::filenametext(file);
        for (int i = 1; i < qtargc; ++i) arguments << sv::platform::filenametext(commandline.forqt[size_t(i)]);
        sv::TMainForm frame(arguments);
        if (frame.terminating) return 1;
        // The resident windows that exist, in the program's order after the frame.
        sv::reportform();
        sv::flashform();
        sv::installreflowforms(&frame);
        sv::optionsdialogs.pagelayout = optionspagelayout;
        sv::exceptionform();
        frame.showbysettings();
        result = app.exec();
    }
    sv::installuihooks(nullptr);
    return result;
}
