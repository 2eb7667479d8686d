/*
 * Runs a modal dialog that lets the user pick a compression scheme and try out a projected stave
 * size, unit, orientation and page layout. Edits change projected_ (always in inches) and page_,
 * both private to the dialog, and recompute turns them into a usable width, searches for schemes
 * and rebuilds the radio group. Typing and orientation clicks reach recompute through a one-second
 * timer, while the reset and page layout buttons call it directly. Treflowforms fills the public
 * fields before exec, because showEvent copies them into the working state.
 */
#include "layout/ui/reflowdialog.h"

#include "layout/reflowlib.h"
#include "layout/ui/titleerror.h"
#include "model/common.h"
#include "model/score.h"
#include "print/ui/pagelayoutdialog.h"
#include "services/pagedata.h"
#include "services/terminology.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace sv {

// Score and bars are kept as references, so both must outlive the dialog.
TReflow::TReflow(const Tscore &score, const Treflowbars &bars, QWidget *parent)
    : TKitDialog(parent), score_(score), bars_(bars)
{
    setWindowTitle(QStringLiteral("Reflow music"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    resize(471, 437);

    gbsize_ = new QGroupBox(QStringLiteral(" Paper and stave sizes "), this);
    gbsize_->setGeometry(8, 8, 455, 160);
    labstavesize_ = new QLabel(gbsize_);
    labstavesize_->setGeometry(12, 24, 90, 20);
    edstavesize_ = new QLineEdit(gbsize_);
    edstavesize_->setGeometry(104, 22, 70, 22);
    labstavesize_->setBuddy(edstavesize_);
    labin_ = new QLabel(QStringLiteral("in"), gbsize_);
    labin_->setGeometry(178, 24, 30, 20);
    labincrease_ = new QLabel(gbsize_);
    labincrease_->setGeometry(104, 48, 120, 20);
    rgunits_ = new TRadioGroup(QStringLiteral(" Units "), gbsize_);
    rgunits_->additem(QStringLiteral("&Inch"));
    rgunits_->additem(QStringLiteral("&mm"));
    rgunits_->setGeometry(230, 16, 100, 64);
    rgorient_ = new TRadioGroup(QStringLiteral(" Orientation "), gbsize_);
    rgorient_->additem(QStringLiteral("&Portrait"));
    rgorient_->additem(QStringLiteral("Lan&dscape"));
    rgorient_->setGeometry(338, 16, 108, 64);
    bbpagelayout_ = new QPushButton(QStringLiteral("Page &Layout"), gbsize_);
    bbpagelayout_->setGeometry(12, 120, 140, 26);
    bbreset_ = new QPushButton(QStringLiteral("&Reset to current layout"), gbsize_);
    bbreset_->setGeometry(160, 120, 200, 26);

    labextra_ = new QLabel(this);
    QFont bold = font();
    bold.setBold(true);
    labextra_->setFont(bold);
    rg_ = new TRadioGroup(QStringLiteral(" &Compression schemes "), this);
    bbok_ = new QPushButton(QStringLiteral("&OK"), this);
    bbok_->setDefault(true);
    bbabort_ = new QPushButton(QStringLiteral("&Abort"), this);
    bbexplain_ = makeexplainbutton(this);

    // Starting a running single-shot timer begins its count again, so a burst of typing costs one
    // search, a second after the last key.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(1000);

    connect(bbok_, &QPushButton::clicked, this, [this] { done(1); });
    connect(bbabort_, &QPushButton::clicked, this, [this] { done(3); });
    // textEdited reports the user's typing but not setText, so reset and setunits can rewrite the
    // field without being taken for an edit.
    connect(edstavesize_, &QLineEdit::textEdited, this, &TReflow::editstavesize);
    connect(timer_, &QTimer::timeout, this, &TReflow::recompute);
    connect(bbreset_, &QPushButton::clicked, this, [this] {
        reset();
        recompute();
    });
    connect(bbpagelayout_, &QPushButton::clicked, this, &TReflow::editpagelayout);
    for (QAbstractButton *b : rgunits_->findChildren<QAbstractButton *>())
        connect(b, &QAbstractButton::toggled, this, [this](bool on) {
            // A change of unit toggles two buttons, one off and one on; the test lets setunits run
            // for the one going on.
            if (on) setunits(rgunits_->itemindex());
        });
    // Uses clicked, not toggled, so checking a button from code does not turn the page.
    for (QAbstractButton *b : rgorient_->findChildren<QAbstractButton *>())
        connect(b, &QAbstractButton::clicked, this, [this] { setorientation(rgorient_->itemindex()); });

    labstavesize_->setText(QString::fromStdString(termstavecap() + " Si&ze"));
    showsizes(false);
}

void TReflow::setschemes(const std::vector<std::string> &texts)
{
    // A radio group only grows: a fresh one replaces the old.
    const bool enabled = rg_->isEnabled();
    // Deleting the group loses its selection as well as its captions, so callers select a scheme
    // after this call, not before.
    delete rg_;
    rg_ = new TRadioGroup(QStringLiteral(" &Compression schemes "), this);
    for (const std::string &t : texts) rg_->additem(QString::fromStdString(t));
    rg_->setEnabled(enabled);
    placeschemes();
}

void TReflow::selectscheme(int index)
{
    rg_->setitemindex(index);
}

int TReflow::chosenscheme() const
{
    return rg_->itemindex();
}

void TReflow::setextratext(const std::string &text)
{
    labextra_->setText(QString::fromStdString(text));
}

int TReflow::schemecount() const
{
    return rg_->itemcount();
}

QString TReflow::schemecaption(int i) const
{
    return rg_->itemcaption(i);
}

QString TReflow::changetext() const
{
    return labincrease_->text();
}

void TReflow::showsizes(bool show)
{
    sizes_ = show;
    gbsize_->setVisible(show);
    gbsize_->setFixedHeight(show ? 160 : 0);
    placeschemes();
}

void TReflow::placeschemes()
{
    const int n = rg_->itemcount();
    // Three schemes stand in one column, four or more in two.
    rg_->setcolumns(n < 4 ? 1 : 2);
    // With the size group shown the schemes start at 186, below its bottom edge at 168; hidden,
    // they move up to its top. A form height of 400 then leaves the radio group 400 - 186 - 80 =
    // 134 pixels, and the floor of 40 applies once the height falls below 306.
    const int top = sizes_ ? 186 : gbsize_->y();
    const int height = reflowformheight(n);
    const int rgheight = height - top - 80;
    labextra_->setGeometry(12, top, 440, 20);
    rg_->setGeometry(8, top + 24, 455, std::max(rgheight, 40));
    bbok_->setGeometry(120, height - 44, 90, 28);
    bbabort_->setGeometry(220, height - 44, 90, 28);
    bbexplain_->setGeometry(320, height - 44, 90, 28);
    // A child widget created while its parent is already visible stays hidden until shown, as
    // happens when setschemes replaces the group in an open dialog.
    rg_->show();
    setFixedSize(471, height);
}

void TReflow::editstavesize(const QString &text)
{
    double inches = 0;
    const bool ok = parsestavesize(text.toStdString(), units_, inches);
    if (ok) projected_ = inches;
    labincrease_->setText(ok ? QString::fromStdString(stavesizechangetext(projected_, currentstavesize))
                             : QStringLiteral("??"));
    // The listed schemes belong to the old width, so they cannot be chosen until recompute enables
    // the group again.
    rg_->setEnabled(false);
    if (ok && projected_ > 0.01) timer_->start();
}

void TReflow::recompute()
{
    timer_->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::vector<std::string> texts;
    std::vector<Tcompressionscheme> schemes;
    int32_t w1 = 0, w2 = 0;
    // w1, w2 and schemes are required by the call but not used here; the dialog needs just the
    // captions and the index to select.
    const int32_t current =
        findcompressionschemes(score_, bars_, musicright, usablewidthfor(page_, projected_), texts, w1, w2, schemes);
    setschemes(texts);
    selectscheme(current);
    rg_->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TReflow::reset()
{
    // The unit comes first because the text below is formatted with units_. What setunits writes
    // from the old projected_ is overwritten here.
    setunits(unitsoption == 1 ? 1 : 0);
    rgunits_->setitemindex(units_);
    projected_ = initialstavesize;
    char buf[32];
    std::snprintf(buf, sizeof buf, units_ == 0 ? "%.3f" : "%.1f", initialstavesize / unitfactor(units_));
    edstavesize_->setText(QString::fromLatin1(buf));
    rgorient_->setitemindex(scorepage.height >= scorepage.width ? 0 : 1);
    rg_->setEnabled(true);
}

// Only the display changes: projected_ stays in inches and is not read back from the rounded text,
// so switching units to and fro loses no precision. Any value but 1 means inches.
void TReflow::setunits(int units)
{
    units_ = units == 1 ? 1 : 0;
    char buf[32];
    std::snprintf(buf, sizeof buf, units_ == 0 ? "%.3f" : "%.1f", projected_ / unitfactor(units_));
    edstavesize_->setText(QString::fromLatin1(buf));
    labin_->setText(units_ == 0 ? QStringLiteral("in") : QStringLiteral("mm"));
}

void TReflow::setorientation(int orientation)
{
    swaporientation(page_, uint8_t(orientation == 1 ? 1 : 0));
    timer_->start();
}

void TReflow::editpagelayout()
{
    if (!pagelayouteditor) return;
    // The editor works on page_ directly, so a refusal has to put the saved copy back.
    const Tpagesetup before = page_;
    if (!pagelayouteditor(page_, "Projected page setup")) page_ = before;
    rgorient_->setitemindex(page_.height >= page_.width ? 0 : 1);
    rgunits_->setitemindex(units_);
    recompute();
}

void TReflow::showEvent(QShowEvent *event)
{
    timer_->stop();
    labstavesize_->setText(QString::fromStdString(termstavecap() + " Si&ze"));
    bbpagelayout_->setEnabled(bool(pagelayouteditor));
    // Must precede placeschemes and any later recompute, which would otherwise work from the page
    // of an earlier showing.
    page_ = scorepage;
    reset();
    placeschemes();
    // The first caption with an asterisk overrides the scheme selected before showing; without one
    // that selection stands.
    for (int i = 0; i < rg_->itemcount(); ++i)
        if (rg_->itemcaption(i).contains(QLatin1Char('*'))) {
            rg_->setitemindex(i);
            break;
        }
    rg_->setFocus();
    TKitDialog::showEvent(event);
}

void TReflow::closeEvent(QCloseEvent *event)
{
    timer_->stop();
    TKitDialog::closeEvent(event);
}

int Treflowforms::choosescheme(const Tscore &score, const Treflowchoice &choice, int &chosen)
{
    // Static because the form keeps a reference to it when the caller gives no bars.
    static const Treflowbars none;
    TReflow form(score, choice.bars ? *choice.bars : none, parent_);
    form.musicright = isstave(score, 1) ? score.staves[1]->maxx : 0;
    form.scorepage = score.pagesetup;
    // The projected set-up only: the score's stave size and unit stay.
    form.pagelayouteditor = [this, &score](Tpagesetup &page, const std::string &caption) {
        const Tpagesetup before = page;
        // Size and unit are local copies, so changes to them are dropped on return, though a
        // changed size still counts as a change.
        double size = score.stavescale;
        int units = unitsoption;
        return runpagelayoutdialog(parent_, &score, QString::fromStdString(caption), true, page, size, units) &&
               pagelayoutchanged(before, page, score.stavescale, size);
    };
    form.currentstavesize = choice.currentstavesize;
    form.initialstavesize = choice.stavesizeshown;
    form.setschemes(choice.schemes);
    form.selectscheme(choice.selected);
    form.setextratext(choice.extra);
    form.showsizes(choice.showsizes);
    const int result = form.exec();
    // Written after an abort too; the result tells them apart, 1 for OK and 3 for abort.
    chosen = form.chosenscheme();
    return result;
}

bool Treflowforms::choosetitlewords(const std::vector<std::string> &lines, std::vector<bool> &selected)
{
    Ttitleerror form(parent_);
    form.setwords(lines);
    const bool ok = form.exec() == 1;
    // Sized to match lines and filled whether or not the form was accepted, so the caller must
    // check the return value.
    selected.assign(lines.size(), false);
    for (std::size_t i = 0; i < lines.size(); ++i) selected[i] = form.wordselected(int(i));
    return ok;
}

void installreflowforms(QWidget *parent)
{
    // Static, so the installed pointer stays valid after return. The initialiser runs on the first
    // call only; the assignment gives later calls their new parent.
    static Treflowforms forms(parent);
    forms = Treflowforms(parent);
    installreflowdialogs(&forms);
}

} // namespace sv
