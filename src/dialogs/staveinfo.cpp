/*
 * Summarises one stave in a read-only dialog and works out how much of its width is filled. The
 * constructor only lays out empty value labels; showstave then fills them from the stave's record
 * and asks stavedensity for the last one. Density is the share of pixel columns between the
 * stave's left and right limits that hold something, first for the stave itself and then, when it
 * shares its system, for the system's staves together.
 */
#include "dialogs/staveinfo.h"

#include "layout/inkcolumns.h"
#include "model/score.h"
#include "model/systems.h"
#include "services/messages.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QFormLayout>
#include <QWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace sv {

std::string stavedensity(Tscore &score, const Tsession &session, uint16_t s)
{
    if (!isstave(score, s)) return {};
    const Tstaverecord &r = *score.staves[s];
    // A stave whose limits are equal, reversed or only one apart has no useful width, and the
    // early return also keeps the divisions below away from zero.
    if (r.maxx <= r.minx + 1) return {};
    // Both limits count as columns: from 10 to 209 the width is 200, so 50 occupied columns make
    // 25%.
    const double width = double(r.maxx - r.minx + 1);
    uint16_t first = s, last = s;
    systemextent(score, s, first, last);
    int32_t own = 0;
    occupiedcolumns(score, session, s, s, r.minx, r.maxx, false, own);
    if (first == last) return std::to_string(std::lround(100.0 * own / width)) + "%";
    int32_t all = 0;
    // The system is measured between this stave's own limits, so both percentages share one
    // divisor and can be compared.
    occupiedcolumns(score, session, first, last, r.minx, r.maxx, false, all);
    char text[100];
    std::snprintf(text, sizeof text, "%s: %.0f%%, System: %.0f%%", termstavecap().c_str(), 100.0 * own / width,
                  100.0 * all / width);
    return text;
}

TStaveInfo::TStaveInfo(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QString::fromStdString(termstavecap() + " information"));
    auto value = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    };
    anum = value("anum");
    aname = value("aname");
    labinstruments = value("labinstruments");
    axposedist = value("axposedist");
    auniformvolume = value("auniformvolume");
    barnums = value("barnums");
    aobjectcount = value("aobjectcount");
    adensity = value("adensity");
    // The values sit on a white panel: a plain widget, which the dialog
    // colours leave alone (they lighten frames).
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    auto *form = new QFormLayout(panel);
    form->addRow(QString::fromStdString(termstavecap() + " number:"), anum);
    form->addRow(QStringLiteral("Name:"), aname);
    form->addRow(QStringLiteral("Instrument(s):"), labinstruments);
    form->addRow(QStringLiteral("Transpose by:"), axposedist);
    form->addRow(QStringLiteral("Uniform volume?:"), auniformvolume);
    form->addRow(QString::fromStdString("See " + termbar() + " numbers?"), barnums);
    form->addRow(QStringLiteral("Objects:"), aobjectcount);
    form->addRow(QStringLiteral("Density:"), adensity);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    explain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(explain);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // The value 1 equals QDialog::Accepted.
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
}

void TStaveInfo::showstave(Tscore &score, const Tsession &session, uint16_t n)
{
    anum->setText(QString::number(n));
    // The number is already shown at this point. The other labels keep their previous text, so a
    // dialog reused for a number that is no stave still shows the earlier values.
    if (!isstave(score, n)) return;
    const Tstaverecord &r = *score.staves[n];
    aname->setText(toqstring(r.sname.str()));
    // Instrument names are consecutive messages, so the instrument number is added to the first
    // message's number. The second name is appended only when the two instruments differ, which
    // avoids naming one twice.
    std::string instruments = loadstr(msginstrumentnames + r.midiU);
    if (r.midiD != r.midiU) instruments += ", " + loadstr(msginstrumentnames + r.midiD);
    labinstruments->setText(toqstring(instruments));
    axposedist->setText(QString::number(r.xpose));
    auniformvolume->setText(r.uvol ? QStringLiteral("Yes") : QStringLiteral("No"));
    barnums->setText(r.showbn ? QStringLiteral("Yes") : QStringLiteral("No"));
    aobjectcount->setText(QString::number(r.nobj));
    // The score is passed as changeable because measuring the density can alter its staves.
    adensity->setText(toqstring(stavedensity(score, session, n)));
}

} // namespace sv
