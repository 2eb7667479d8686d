#include "window/commands_checks.h"

#include "window/commandsupport.h"
#include "window/mdichild.h"

#include "layout/barlengthcheck.h"
#include "layout/barrests.h"
#include "model/barerrors.h"
#include "model/common.h"
#include "model/stavelookups.h"
#include "model/systems.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <memory>

namespace sv {

bool barcheckbracedparts = false;

namespace {

constexpr int msgmismatch = 6150;
constexpr int msgnotimesig = 6151;
constexpr const char *noproblems = "No problems found.";

// The Check bar lengths dialog: the extent (the page shown or the whole
// score) and whether braced staves count as one part.
class Tformcheckbars : public QDialog {
public:
    explicit Tformcheckbars(QWidget *parent) : QDialog(parent)
    {
        setObjectName(QStringLiteral("Tformcheckbars"));
        setWindowTitle(QStringLiteral("Check bar lengths"));
        auto *layout = new QVBoxLayout(this);
        auto *extent = new QGroupBox(QStringLiteral("Extent"), this);
        auto *e = new QVBoxLayout(extent);
        page_ = new QRadioButton(QStringLiteral("This &page"), extent);
        page_->setObjectName(QStringLiteral("rbpage"));
        whole_ = new QRadioButton(QStringLiteral("&Whole Score"), extent);
        whole_->setObjectName(QStringLiteral("rbwhole"));
        whole_->setChecked(true);
        e->addWidget(page_);
        e->addWidget(whole_);
        auto *parts = new QGroupBox(QStringLiteral("Keyboard parts"), this);
        auto *p = new QVBoxLayout(parts);
        separate_ = new QRadioButton(QStringLiteral("All staves are s&eparate parts"), parts);
        separate_->setObjectName(QStringLiteral("rbseparate"));
        braced_ = new QRadioButton(QStringLiteral("&Regard braced staves as one part"), parts);
        braced_->setObjectName(QStringLiteral("rbbraced"));
        separate_->setChecked(true);
        p->addWidget(separate_);
        p->addWidget(braced_);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(extent);
        layout->addWidget(parts);
        layout->addWidget(buttons);
    }
    int extent() const { return whole_->isChecked() ? 1 : 0; }
    bool braced() const { return braced_->isChecked(); }

private:
    QRadioButton *page_, *whole_, *separate_, *braced_;
};

// The hourglass while a check runs, taken back however the check ends.
struct Tbusy {
    Tbusy() { uihooks().setbusycursor(true); }
    ~Tbusy() { uihooks().setbusycursor(false); }
    Tbusy(const Tbusy &) = delete;
    Tbusy &operator=(const Tbusy &) = delete;
};

std::string barheading(const char *tail)
{
    return capitalisefirst(termbar()) + tail;
}

// The stave's barlines numbered 1, 2, 3 ... for reading only: the score
// keeps the numbers its barlines carry.
class Tbarlinenumbers {
public:
    explicit Tbarlinenumbers(uint16_t s) : stave_(s), kept_(std::make_unique<Tstaverecord>(*staves[s]))
    {
        numberbarlines(s);
    }
    ~Tbarlinenumbers() { *staves[stave_] = *kept_; }
    Tbarlinenumbers(const Tbarlinenumbers &) = delete;
    Tbarlinenumbers &operator=(const Tbarlinenumbers &) = delete;

private:
    uint16_t stave_;
    std::unique_ptr<Tstaverecord> kept_;
};

} // namespace

std::string barproblemtext(int entry)
{
    if (entry < 1 || size_t(entry) >= midievents.size()) return noproblems;
    const Tbarerror &e = midievents[size_t(entry)];
    if (e.notimesig > 1) return noproblems;
    char text[600];
    std::snprintf(text, sizeof text, loadstr(e.notimesig == 0 ? msgmismatch : msgnotimesig).c_str(),
                  termbar().c_str(), formatcrotchets(e.previousbar).c_str(), formatcrotchets(e.time).c_str());
    return text;
}

void acBarcheckExecute(TMDIChild &w)
{
    uint16_t first = 1, last = stavecount;
    {
        Tformcheckbars dialog(&w);
        const int result = w.showdialog(dialog);
        if (dialog.extent() == 0) {
            first = firststaveonpage(uint16_t(w.shownpage));
            last = laststaveonpage(uint16_t(w.shownpage));
        }
        barcheckbracedparts = dialog.braced();
        if (result != mrok) return;
    }
    if (stavecount == 0 || first < 1) return;
    bool aborted = false;
    int32_t found = 0;
    {
        Tbusy busy;
        found = checkbarlengths(first, last, barcheckbracedparts, aborted, true, 3, barcheckbracedparts);
    }
    if (found == 0) {
        std::string text = "Congratulations! No " + termbar() + " length errors found.";
        if (aborted) text += " (but note that the process was aborted)";
        showmessagebox(barheading(" check"), text, mtconfirmation, mbok);
        return;
    }
    w.drawbarcheckmarks(true);
    dialognotyet(w, "Possible problem " + termbar() + "s");
}

void acchecklastbarExecute(TMDIChild &)
{
    if (focusstave < 1 || focusstave > stavecount || focusobject == 0 || !staves[focusstave]) return;
    const uint16_t s = uint16_t(focusstave);
    bool aborted = false;
    const int32_t found = checkbarlengths(s, s, false, aborted, false, 3, false);
    const std::string heading = barheading(" length check");
    if (found == 0) {
        showmessagebox(heading, noproblems, mtinformation, mbok);
        return;
    }
    int32_t barline = 0;
    {
        Tbarlinenumbers numbers(s);
        if (focusobject >= 1 && focusobject <= staves[s]->nobj) barline = staves[s]->objects[focusobject].barline.bn;
    }
    std::string text = noproblems;
    for (int32_t i = 1; i <= found; ++i) {
        const Tbarerror &e = midievents[size_t(i)];
        if (e.stave == s && e.bar == barline && e.notimesig <= 1) text = barproblemtext(i);
    }
    showmessagebox(heading, text, text == noproblems ? mtinformation : mterror, mbok);
}

void acCheckbarlenExecute(TMDIChild &w)
{
    const QPoint at = w.mousedownpoint;
    const uint16_t s = nearestpagestave(at.x(), at.y());
    if (!isstave(s)) return;
    uint16_t sysfirst = 0, syslast = 0, groupfirst = 0, grouplast = 0;
    systemextent(s, sysfirst, syslast);
    stavegroupextent(s, groupfirst, grouplast, false, true);
    bool aborted = false;
    const int32_t found = checkbarlengths(s, s, false, aborted, false, 3, false);
    std::string text = noproblems;
    if (found > 0) {
        int32_t bar = 0;
        {
            Tbarlinenumbers numbers(sysfirst);
            bar = barnumberat(sysfirst, at.x());
        }
        for (int32_t i = 1; i <= found; ++i) {
            const Tbarerror &e = midievents[size_t(i)];
            if (e.stave < groupfirst || e.stave > grouplast || e.bar != bar) continue;
            text = barproblemtext(i);
            break;
        }
    }
    showmessagebox(barheading(" length check"), text, mtinformation, mbok);
}

} // namespace sv
