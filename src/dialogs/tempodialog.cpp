/*
 * Edits one tempo mark as a Ttempodata record. Ttempodialog keeps no copy of that record: settempo
 * spreads it over the widgets and shows the groups of its type, gettempo builds it anew from the
 * widgets, and drawpreview draws what gettempo returns. A click on a list or on a type therefore
 * ends in settempo(gettempo()), which brings groups and picture into line. TPercentBar only
 * reports where it is dragged to; the dialog moves it. An accepted dialog closes only after done
 * has checked the values.
 */
#include "dialogs/tempodialog.h"

#include "dialogs/previewimage.h"
#include "layout/objectreport.h"
#include "model/modelhelpers.h"
#include "render/objectdraw.h"
#include "render/pagefurniture.h"
#include "services/mydialoglib.h"
#include "services/programstate.h"
#include "services/terminology.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>
#include <cmath>
#include <cstring>

namespace sv {

// Written when typeclick enters the percentage type and read when it goes to one of the other two,
// so it outlives a single dialog.
bool savedtempoinvisible = false;

namespace {

// A row of the duration lists, whose rows equal the duration codes.
constexpr int crotchet = 3;

// Gives -1 while no row is current; gettempo turns that into 0, and typeclick uses it to see that
// nothing was chosen yet.
int listindex(const QListWidget *list) { return list->currentRow(); }

// An index outside the list leaves the current row as it was.
void setlistindex(QListWidget *list, int i)
{
    if (i >= 0 && i < list->count()) list->setCurrentRow(i);
}

} // namespace

// Position 100, the middle, means no change. The bar's own text is off because the dialog shows
// the figure in a label beside it.
TPercentBar::TPercentBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 200);
    setValue(100);
    setTextVisible(false);
}

void TPercentBar::mousePressEvent(QMouseEvent *) { dragging = true; }

void TPercentBar::mouseReleaseEvent(QMouseEvent *) { dragging = false; }

void TPercentBar::mouseMoveEvent(QMouseEvent *event)
{
    // The width test keeps the division below from dividing by zero.
    if (!dragging || width() <= 0) return;
    // Scales the pointer to 0..200: on a bar 300 pixels wide, x = 75 gives 50, which the dialog
    // takes as -50. A held button keeps the moves coming outside the bar as well, so the result is
    // clamped before it is sent.
    const int p = int(std::nearbyint(event->position().x() * 200.0 / width()));
    Q_EMIT dragged(std::clamp(p, 0, 200));
}

Ttempodialog::Ttempodialog(QWidget *parent) : TAttributeDialog(oktempo, parent)
{
    setObjectName(QStringLiteral("Ttempodialog"));
    setWindowTitle(QStringLiteral("Tempo dialog"));
    // Row d holds duration code d, so gettempo and settempo can use the row number as the stored
    // value.
    const auto durationlist = [this](const char *name) {
        auto *l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        for (uint8_t d = 0; d < 8; ++d) l->addItem(QString::fromLatin1(durationname(d, language)));
        return l;
    };
    const auto dotslist = [this](const char *name) {
        auto *l = new QListWidget(this);
        l->setObjectName(QString::fromLatin1(name));
        for (const char *d : {"0", "1", "2"}) l->addItem(QString::fromLatin1(d));
        l->setMaximumWidth(50);
        return l;
    };
    // The buddies make the underlined letters of the captions move the focus to the lists. The
    // lists are created under the dialog and handed to their group here.
    const auto notegroup = [](QGroupBox *g, const char *lengthcaption, QListWidget *lengths, const char *dotscaption,
                              QListWidget *dots) {
        auto *grid = new QGridLayout(g);
        auto *a = new QLabel(QString::fromLatin1(lengthcaption), g);
        a->setBuddy(lengths);
        auto *b = new QLabel(QString::fromLatin1(dotscaption), g);
        b->setBuddy(dots);
        lengths->setParent(g);
        dots->setParent(g);
        grid->addWidget(a, 0, 0);
        grid->addWidget(b, 0, 1);
        grid->addWidget(lengths, 1, 0);
        grid->addWidget(dots, 1, 1);
    };
    gbnote1 = new QGroupBox(QStringLiteral(" Base note "), this);
    gbnote1->setObjectName(QStringLiteral("gbnote1"));
    lbduration1 = durationlist("lbduration1");
    lbdots1 = dotslist("lbdots1");
    notegroup(gbnote1, "&Note Length", lbduration1, "&Dots", lbdots1);
    gbNote2 = new QGroupBox(QStringLiteral(" Continuing note "), this);
    gbNote2->setObjectName(QStringLiteral("gbNote2"));
    Lbduration2 = durationlist("Lbduration2");
    lbdots2 = dotslist("lbdots2");
    notegroup(gbNote2, "No&te Length", Lbduration2, "Dot&s", lbdots2);

    gbBPM = new QGroupBox(QStringLiteral(" Tempo "), this);
    gbBPM->setObjectName(QStringLiteral("gbBPM"));
    seBPM = new QSpinBox(gbBPM);
    seBPM->setObjectName(QStringLiteral("seBPM"));
    // The full range lets zero and negative numbers be typed; bpmchange colours them and done
    // refuses them. The spin box's default limit of 99 would also cut the 120 set below.
    seBPM->setRange(INT_MIN, INT_MAX);
    seBPM->setSingleStep(4);
    seBPM->setValue(120);
    QFont bold = seBPM->font();
    bold.setBold(true);
    seBPM->setFont(bold);
    auto *bpmlabel = new QLabel(QStringLiteral("&Beats/min"), gbBPM);
    bpmlabel->setBuddy(seBPM);
    auto *bpm = new QVBoxLayout(gbBPM);
    bpm->addWidget(bpmlabel);
    bpm->addWidget(seBPM);
    bpm->addStretch();

    gbpercent = new QGroupBox(QStringLiteral(" Percentage change "), this);
    gbpercent->setObjectName(QStringLiteral("gbpercent"));
    pbpercent = new TPercentBar(gbpercent);
    pbpercent->setObjectName(QStringLiteral("pbpercent"));
    labpercent = new QLabel(QStringLiteral("100%"), gbpercent);
    labpercent->setObjectName(QStringLiteral("labpercent"));
    labpercent->setFont(bold);
    but100 = new QPushButton(QStringLiteral("100%"), gbpercent);
    but100->setObjectName(QStringLiteral("but100"));
    auto *percent = new QVBoxLayout(gbpercent);
    auto *barrow = new QHBoxLayout;
    barrow->addWidget(pbpercent, 1);
    barrow->addWidget(labpercent);
    percent->addLayout(barrow);
    percent->addWidget(but100, 0, Qt::AlignHCenter);

    // The item order is the type code kept in tetyp: 0 absolute, 1 relative, 2 percentage.
    // typeclick and done test the same numbers.
    rbType = new TRadioGroup(QStringLiteral(" Type "), this);
    rbType->setObjectName(QStringLiteral("rbType"));
    rbType->additem(QStringLiteral("Absol&ute"));
    rbType->additem(QStringLiteral("&Relative"));
    rbType->additem(QStringLiteral("% chan&ge"));
    gbshow = new QGroupBox(this);
    gbshow->setObjectName(QStringLiteral("gbshow"));
    cbInvisible = new QCheckBox(QStringLiteral("In&visible"), gbshow);
    cbInvisible->setObjectName(QStringLiteral("cbInvisible"));
    impic = new TPreviewImage(161, 57, gbshow);
    impic->setObjectName(QStringLiteral("impic"));
    auto *show = new QVBoxLayout(gbshow);
    show->addWidget(cbInvisible);
    show->addWidget(impic);

    makeexplainbutton();
    bbAbort = new QPushButton(QStringLiteral("&Abort"), this);
    bbOK = new QPushButton(QStringLiteral("&OK"), this);
    bbOK->setDefault(true);
    connect(bbAbort, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);

    // Connected only now, when all widgets exist and have their first values: a redraw needs every
    // one of them. itemClicked comes from the user's clicks alone, so the rows settempo sets do
    // not call it again.
    for (QListWidget *l : {lbduration1, lbdots1, Lbduration2, lbdots2})
        connect(l, &QListWidget::itemClicked, this, [this] { settempo(gettempo()); });
    connect(rbType, &TRadioGroup::itemclicked, this, [this](int i) { typeclick(i); });
    connect(seBPM, &QSpinBox::valueChanged, this, [this] { bpmchange(); });
    connect(cbInvisible, &QCheckBox::toggled, this, [this] { drawpreview(); });
    // The bar sends 0..200 and setpercentage expects -100..100: position 150 becomes 50.
    connect(pbpercent, &TPercentBar::dragged, this, [this](int position) {
        setpercentage(position - 100);
        drawpreview();
    });
    connect(but100, &QPushButton::clicked, this, [this] {
        setpercentage(0);
        drawpreview();
    });

    // The tempo group stands where the continuing note does and the
    // percentage group over both notes: never two of them at once.
    auto *grid = new QGridLayout;
    // Which of the groups sharing a cell is visible is decided in settempo, not here.
    grid->addWidget(gbnote1, 0, 0);
    grid->addWidget(gbNote2, 0, 1);
    grid->addWidget(gbBPM, 0, 1);
    grid->addWidget(gbpercent, 1, 0, 1, 2);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(rbType);
    bottom->addWidget(gbshow);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbExplain);
    buttons->addStretch();
    buttons->addWidget(bbAbort);
    buttons->addWidget(bbOK);
    auto *all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(bottom);
    all->addLayout(buttons);
    resize(410, 388);
    seBPM->setFocus();
    drawpreview();
}

Ttempodata Ttempodialog::gettempo() const
{
    Ttempodata t;
    // Clears the fields the chosen type does not use, so they do not hold stray memory.
    std::memset(&t, 0, sizeof t);
    const int type = std::max(0, rbType->itemindex());
    t.tetyp = uint8_t(type);
    // The base note is stored for all three types, even for a percentage change, where its group
    // is hidden.
    t.tdur = uint8_t(std::max(0, listindex(lbduration1)));
    t.tdots = uint8_t(std::max(0, listindex(lbdots1)));
    if (type == 0) t.tbpm = seBPM->value();
    if (type == 1) {
        t.tdur2 = uint8_t(std::max(0, listindex(Lbduration2)));
        t.tdots2 = uint8_t(std::max(0, listindex(lbdots2)));
    }
    if (type == 2) t.tpercent = percentage();
    return t;
}

void Ttempodialog::settempo(const Ttempodata &t)
{
    // An unknown type is shown as absolute. Fields of the other types are not touched below, so
    // their widgets keep what was entered when the user switches type.
    const int type = t.tetyp <= 2 ? t.tetyp : 0;
    rbType->setitemindex(type);
    setlistindex(lbduration1, t.tdur);
    setlistindex(lbdots1, t.tdots);
    gbBPM->setVisible(type == 0);
    gbNote2->setVisible(type == 1);
    gbnote1->setVisible(type == 0 || type == 1);
    gbpercent->setVisible(type == 2);
    if (type == 0) seBPM->setValue(t.tbpm);
    if (type == 1) {
        setlistindex(Lbduration2, t.tdur2);
        setlistindex(lbdots2, t.tdots2);
    }
    if (type == 2) setpercentage(t.tpercent);
    drawpreview();
}

bool Ttempodialog::invisible() const { return cbInvisible->isChecked(); }

void Ttempodialog::setinvisible(bool on) { cbInvisible->setChecked(on); }

int Ttempodialog::percentage() const { return pbpercent->value() - 100; }

void Ttempodialog::setpercentage(int p)
{
    // The label is written from the bar after clamping, so both agree: p = -30 gives 70 and "70%",
    // p = 150 gives 200 and "200%".
    pbpercent->setValue(std::clamp(p + 100, 0, 200));
    labpercent->setText(QStringLiteral("%1%").arg(pbpercent->value()));
}

void Ttempodialog::drawpreview()
{
    Canvas &c = impic->canvas();
    clearpreview(c);
    // A temporary object record carries the tempo to the drawing routine; no score is involved.
    Tobjectrecord o;
    initobjectkind(o, oktempo);
    o.tempo = gettempo();
    drawtempomarkon(c, c.width() / 2 - 20, c.height() / 2, o, Tink{invisible() ? invisiblecolour : inkcolour, false});
    impic->update();
}

// gettempo at the end reads the type from the radio group, so the group must already stand on the
// new item when this runs.
void Ttempodialog::typeclick(int item)
{
    if (item == 0) {
        // A zero left in the box would be refused on OK, so the absolute type starts from 120
        // instead.
        if (seBPM->value() == 0) seBPM->setValue(120);
        setinvisible(savedtempoinvisible);
    } else if (item == 1) {
        // Only a continuing note with neither length nor dots chosen gets the default, an undotted
        // crotchet; an earlier choice stays.
        if (listindex(Lbduration2) < 0 && listindex(lbdots2) < 0) {
            setlistindex(lbdots2, 0);
            setlistindex(Lbduration2, crotchet);
        }
        setinvisible(savedtempoinvisible);
    } else if (item == 2) {
        // The state must be saved before the box is ticked. With the box clear, choosing the
        // percentage stores false and ticks it; going back to absolute clears it again.
        savedtempoinvisible = invisible();
        setinvisible(true);
    }
    settempo(gettempo());
}

// Runs for values set by the program too, since valueChanged does not tell them from typed ones.
void Ttempodialog::bpmchange()
{
    setwidgetcolour(seBPM, entrycolour(seBPM->value() > 0));
    drawpreview();
}

void Ttempodialog::done(int result)
{
    if (result == QDialog::Accepted) {
        const int type = rbType->itemindex();
        // A percentage of -100 is the bar at 0, that is 0% of the running tempo. A relative tempo
        // has nothing to refuse, and Abort skips the test.
        const bool refused = (type == 0 && seBPM->value() <= 0) || (type == 2 && percentage() <= -100);
        if (refused) {
            showmessagebox("Tempo definition",
                           "A tempo of zero makes for a really long performance. Please change or abort!", mterror,
                           mbok);
            // Returning without the base class's done keeps the dialog open for another try.
            return;
        }
    }
    TAttributeDialog::done(result);
}

} // namespace sv
