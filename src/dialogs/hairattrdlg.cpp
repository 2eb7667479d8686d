/*
 * Shows the line thickness and end volume shared by the selected hairpins and translates between
 * radio rows and stored codes. The first showing runs FormActivate, which loads the first
 * hairpin's values and switches a group to No change where a later one differs. The getters then
 * give the caller either a value or the no-change code; nothing is written to the score here.
 */
#include "dialogs/hairattrdlg.h"

#include "model/common.h"
#include "model/selection.h"
#include "services/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

constexpr uint32_t hairpinformcolour = 0xC8FFFF;
// Rows of rgEndVol, not stored codes; the codes for the same two choices are 127 and 126.
constexpr int volumenext = 0, volumenochange = 9;

} // namespace


THairattrdlg::THairattrdlg(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(okhairpin, score, session, parent)
{
    setObjectName(QStringLiteral("THairattrdlg"));
    setWindowTitle(QStringLiteral("Hairpin Attributes"));
    setfixedcolour(hairpinformcolour);
    rgthick = new TRadioGroup(QStringLiteral(" Line thickness "), this);
    rgthick->setObjectName(QStringLiteral("rgthick"));
    for (const char *c : {"Thinnest", "1", "2", "3", "4", "5", "No change"}) rgthick->additem(QString::fromLatin1(c));
    rgthick->setcolumns(2);
    rgEndVol = new TRadioGroup(QStringLiteral(" End volume "), this);
    rgEndVol->setObjectName(QStringLiteral("rgEndVol"));
    for (const char *c : {"Next", "ppp", "pp", "p", "mp", "mf", "f", "ff", "fff", "No change"})
        rgEndVol->additem(QString::fromLatin1(c));
    rgEndVol->setcolumns(2);
    makeguidebutton(QStringLiteral("Access Good Notation Guide"));
    makeexplainbutton();
    bbAbort = new QPushButton(QStringLiteral("Abort"), this);
    bbAbort->setObjectName(QStringLiteral("bbAbort"));
    bbOK = new QPushButton(QStringLiteral("OK"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbOK->setDefault(true);
    // Differs from QDialog's own results, 1 for accepted and 0 for rejected.
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(3); });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgthick);
    groups->addWidget(rgEndVol);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbGuide);
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbAbort);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttons);
    dropnochangeitems();
    // The full list has ten rows. Without No change nine are left, which fill three columns of
    // three.
    rgEndVol->setcolumns(rgEndVol->itemcount() == 9 ? 3 : 2);
}

int THairattrdlg::linethickness() const
{
    const int i = rgthick->itemindex();
    // Rows 0 to 5 are the thickness itself. The No change row, 6, and an empty choice, -1, both
    // give 127.
    return i >= 0 && i <= 5 ? i : hairpinthicknessnochange;
}

void THairattrdlg::setlinethickness(int t) { setgroupchoice(*rgthick, t, hairpinthicknessnochange); }

int THairattrdlg::endvolume() const
{
    const int i = rgEndVol->itemindex();
    if (i == volumenext) return endvolumenext;
    // The dynamics are centred on mf: row 5 gives 0, row 1 (ppp) gives -4 and row 8 (fff) gives 3.
    if (i >= 1 && i <= 8) return i - 5;
    return endvolumenochange;
}

void THairattrdlg::setendvolume(int code)
{
    // Undoes the shift made in endvolume: code -1, mp, goes to row 4.
    if (code >= -4 && code <= 3) rgEndVol->setitemindex(code + 5);
    else if (code == endvolumenext) rgEndVol->setitemindex(volumenext);
    else if (code == endvolumenochange) rgEndVol->setitemindex(volumenochange);
}

void THairattrdlg::FormActivate()
{
    Tobjectrecord o;
    // The first selected object has to be a hairpin, as it supplies the starting values; otherwise
    // both groups stay as they are.
    if (session().selectioncount < 1 || !getselectedobject(score(), session(), 1, o) || o.typ != okhairpin) return;
    setlinethickness(o.hairpin.deep);
    setendvolume(o.hairpin.hvol);
    bool thick = true, volume = true;
    for (int32_t i = 2; i <= session().selectioncount; ++i) {
        if (!getselectedobject(score(), session(), i, o) || o.typ != okhairpin) continue;
        // Compares with what the group shows, so it holds only until No change is set; the flag
        // then stops further comparing. Thicknesses 2, 2, 4 switch the group at the third hairpin,
        // while the volume is still checked on its own.
        if (thick && o.hairpin.deep != linethickness()) {
            setlinethickness(hairpinthicknessnochange);
            thick = false;
        }
        if (volume && o.hairpin.hvol != endvolume()) {
            setendvolume(endvolumenochange);
            volume = false;
        }
    }
}

void THairattrdlg::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // Loads the values once only, so hiding and showing the dialog again keeps what the user has
    // chosen.
    if (activated_) return;
    activated_ = true;
    FormActivate();
}

} // namespace sv
