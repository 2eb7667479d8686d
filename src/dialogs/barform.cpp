/*
 * Runs two dialogs about bar numbers, which hold and check values but do not touch the score. In
 * TBarform the chosen operation decides which panels show: setaction sets the panels, and
 * showfrequency works out the frequency box from operation and number position together, so both
 * kinds of change end there. Tbarnumberform chooses between following the sequence and a typed
 * number, and its OK button closes only when forcednumber accepts the entry. Callers preset the
 * values through the setters and read them back through the matching getters.
 */
#include "dialogs/barform.h"

#include "dialogs/favfontform.h"
#include "model/textmeasure.h"
#include "platform/canvas.h"
#include "services/mydialoglib.h"
#include "services/screen.h"
#include "services/terminology.h"
#include "services/ui/explainhelp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace sv {

namespace {

QString qs(const std::string &s) { return QString::fromStdString(s); }

// The stretch comes first and pushes the three buttons to the right edge. The buttons already
// belong to the dialog; the row only places them.
QHBoxLayout *okcancelrow(QPushButton *ok, QPushButton *cancel, QPushButton *explain)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(explain);
    return row;
}

} // namespace

// The radio buttons of each group box share a parent, so Qt keeps one checked per box: operation
// and number position are independent choices. The setters at the end of the constructor touch
// nearly every widget and must stay after their creation.
TBarform::TBarform(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(qs(termbarcap()) + QStringLiteral(" Maintenance"));
    const QString bar = qs(termbar()), barcap = qs(termbarcap());
    auto *operation = new QGroupBox(QStringLiteral(" Operation "), this);
    auto *oplayout = new QVBoxLayout(operation);
    const QString opcaptions[5] = {QStringLiteral("&Go to %1 number").arg(bar),
                                   QStringLiteral("&Refresh %1 numbers").arg(bar),
                                   QStringLiteral("&Move first %1 to previous system").arg(bar),
                                   QStringLiteral("Mo&ve last %1 to next system").arg(bar), QStringLiteral("Check")};
    const char *opnames[5] = {"rbGotobarnumber", "rbRenumberbars", "rbmovebarup", "rbmovebardown", "rbcheckbar"};
    // Button index i stands for action i + 1, so the order of the captions fixes the action
    // numbers that setaction and chosenaction use.
    for (size_t i = 0; i < actions.size(); ++i) {
        actions[i] = new QRadioButton(opcaptions[i], operation);
        actions[i]->setObjectName(QLatin1String(opnames[i]));
        oplayout->addWidget(actions[i]);
        // clicked fires for the user's clicks and not for setChecked, so setaction can check a
        // button without being called again.
        connect(actions[i], &QRadioButton::clicked, this, [this, i] { setaction(int(i) + 1); });
    }
    actions[4]->hide();

    numberbevel_ = new QFrame(this);
    numberbevel_->setFrameShape(QFrame::StyledPanel);
    LabBar = new QLabel(numberbevel_);
    sebarnum = new QSpinBox(numberbevel_);
    sebarnum->setObjectName(QStringLiteral("sebarnum"));
    // Bar numbers are 16 bits wide; past them every bar would get the same.
    sebarnum->setRange(1, 65535);
    LabBar->setBuddy(sebarnum);
    auto *numberrow = new QHBoxLayout(numberbevel_);
    numberrow->addWidget(LabBar);
    numberrow->addWidget(sebarnum);

    rgHownumber = new QGroupBox(QStringLiteral(" Numbers position "), this);
    rgHownumber->setObjectName(QStringLiteral("rgHownumber"));
    auto *poslayout = new QVBoxLayout(rgHownumber);
    const QString stavecap = qs(termstavecap()), stave = qs(termstave());
    const QString poscaptions[4] = {QStringLiteral("&None"), QStringLiteral("&%1 upper left").arg(stavecap),
                                    QStringLiteral("&Left of %1").arg(stave), QStringLiteral("&Above barline")};
    // Here the index is the position itself, without the shift by one that the actions have.
    for (size_t i = 0; i < positions.size(); ++i) {
        positions[i] = new QRadioButton(poscaptions[i], rgHownumber);
        positions[i]->setObjectName(QStringLiteral("position%1").arg(i));
        poslayout->addWidget(positions[i]);
        // The frequency box depends on the position, so a click has to recompute it.
        connect(positions[i], &QRadioButton::clicked, this, [this] { showfrequency(); });
    }

    frequencybevel_ = new QFrame(this);
    frequencybevel_->setFrameShape(QFrame::StyledPanel);
    labfreq = new QLabel(QStringLiteral("N&umbering Frequency"), frequencybevel_);
    combfreq = new QComboBox(frequencybevel_);
    combfreq->setObjectName(QStringLiteral("combfreq"));
    // The list only offers common values; other frequencies can be typed, which is why
    // numberfrequency has to parse the text.
    combfreq->setEditable(true);
    combfreq->addItems({"1", "2", "5", "10"});
    // Index 2 is the entry "5".
    combfreq->setCurrentIndex(2);
    labfreq->setBuddy(combfreq);
    auto *freqrow = new QHBoxLayout(frequencybevel_);
    freqrow->addWidget(labfreq);
    freqrow->addWidget(combfreq);

    gbfont = new QGroupBox(QStringLiteral(" %1 numbering font ").arg(barcap), this);
    labfont = new QLabel(gbfont);
    labfont->setObjectName(QStringLiteral("labfont"));
    butfont = new QPushButton(QStringLiteral("C&hange font"), gbfont);
    cbboxed = new QCheckBox(QStringLiteral("&Boxed numbers"), gbfont);
    cbboxed->setObjectName(QStringLiteral("cbboxed"));
    auto *fontlayout = new QVBoxLayout(gbfont);
    fontlayout->addWidget(labfont);
    auto *fontrow = new QHBoxLayout;
    fontrow->addWidget(butfont);
    fontrow->addWidget(cbboxed);
    fontlayout->addLayout(fontrow);

    labnotthere = new QLabel(
        QStringLiteral("If the %1 number should appear but does not, check in %2 Attributes>%3 Numbering to see if it "
                       "is marked to be shown on this stave.")
            .arg(bar, stavecap, barcap),
        this);
    labnotthere->setWordWrap(true);

    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    explain = makeexplainbutton(this);

    auto *right = new QVBoxLayout;
    right->addWidget(numberbevel_);
    right->addWidget(rgHownumber);
    right->addWidget(frequencybevel_);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addWidget(operation);
    columns->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(gbfont);
    layout->addWidget(labnotthere);
    layout->addLayout(okcancelrow(ok, cancel, explain));

    // The font passed in is changed only after the font dialog is accepted. The old score font
    // goes into scorefontof along with the chosen one.
    choosefont = [this](Tscorefont &f) {
        QFont chosen = qfontof(f);
        if (!askforfont(chosen, this, QString())) return false;
        f = scorefontof(chosen, f);
        return true;
    };
    connect(butfont, &QPushButton::clicked, this, [this] {
        // Works on a copy, so a cancelled font dialog leaves barformfont and its label as they
        // were. The callback is tested first because it is a public member that can be emptied.
        Tscorefont f = barformfont;
        if (choosefont && choosefont(f)) setnumberfont(f);
    });
    connect(ok, &QPushButton::clicked, this, [this] { done(mrok); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(mrcancel); });
    // Position 0 is set before action 2, so the dialog opens on refreshing the numbers, with the
    // position panel shown and the frequency box hidden.
    setnumberposition(0);
    setaction(2);
    showfont();
}

int TBarform::chosenaction() const
{
    for (size_t i = 0; i < actions.size(); ++i)
        if (actions[i]->isChecked()) return int(i) + 1;
    return 0;
}

void TBarform::setaction(int action)
{
    // An action outside 1 to 5 leaves the checked button alone, while the panels below still
    // follow the argument.
    if (action >= 1 && action <= int(actions.size())) actions[size_t(action - 1)]->setChecked(true);
    const bool go = action == 1, refresh = action == 2;
    // Going to a bar needs only a number, refreshing needs number and position, and the other
    // actions need neither. Action 1 thus shows just the number panel, labelled as a target;
    // action 2 shows both panels and labels the number as the first one; action 3 hides both.
    rgHownumber->setVisible(refresh);
    numberbevel_->setVisible(go || refresh);
    LabBar->setText(go ? QStringLiteral("Target %1 &number").arg(qs(termbar()))
                       : refresh ? QStringLiteral("First %1 &number").arg(qs(termbar())) : QString());
    LabBar->setEnabled(go || refresh);
    sebarnum->setEnabled(go || refresh);
    // Must come after the button is checked, because showfrequency asks chosenaction.
    showfrequency();
}

void TBarform::showfrequency()
{
    // A frequency applies only when refreshing with numbers above the barline. With action 2 and
    // position 3 the box shows; changing to position 1 or to action 1 hides it.
    const bool shown = chosenaction() == 2 && numberposition() == 3;
    frequencybevel_->setVisible(shown);
    combfreq->setEnabled(shown);
    labfreq->setEnabled(shown);
}

int32_t TBarform::barnumber() const { return sebarnum->value(); }

// The spin box clamps to its range: 0 becomes 1, and 70000 becomes 65535.
void TBarform::setbarnumber(int32_t n) { sebarnum->setValue(n); }

int TBarform::numberposition() const
{
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i]->isChecked()) return int(i);
    return 0;
}

void TBarform::setnumberposition(int position)
{
    // A position outside 0 to 3 is ignored and the checked button stays.
    if (position >= 0 && position < int(positions.size())) positions[size_t(position)]->setChecked(true);
    showfrequency();
}

int32_t TBarform::numberfrequency() const
{
    bool good = false;
    // Spaces around the number are dropped, so " 10 " gives 10, while "2.5", "abc" and an empty
    // box all fail and give 0.
    const int n = combfreq->currentText().trimmed().toInt(&good);
    return good ? n : 0;
}

void TBarform::setnumberfrequency(int32_t n)
{
    // findText gives -1 for a value that is not listed, which clears the choice; the next line
    // then puts the number in as typed text. So 5 selects index 2, and 3 appears as free text.
    combfreq->setCurrentIndex(combfreq->findText(QString::number(n)));
    if (combfreq->currentIndex() < 0) combfreq->setEditText(QString::number(n));
}

void TBarform::setnumberfont(const Tscorefont &font)
{
    // The font must be stored before showfont, which reads barformfont.
    barformfont = font;
    showfont();
}

void TBarform::showfont()
{
    // The label both names the font and is drawn in it, so the user sees a sample.
    const Font f = scorefontfont(barformfont);
    labfont->setText(qs(fontdescription(f, true)));
    labfont->setFont(toqfont(f));
}

bool TBarform::boxednumbers() const { return cbboxed->isChecked(); }

void TBarform::setboxednumbers(bool on) { cbboxed->setChecked(on); }

void TBarform::setmoveenabled(bool up, bool down)
{
    // Indices 2 and 3 are actions 3 and 4, the moves to the previous and to the next system.
    actions[2]->setEnabled(up);
    actions[3]->setEnabled(down);
}

Tbarnumberform::Tbarnumberform(QWidget *parent) : TKitDialog(parent)
{
    const QString barcap = qs(termbarcap());
    setWindowTitle(QStringLiteral("Forced ") + qs(termbar()) + QStringLiteral(" Number"));
    rgnumtype = new QGroupBox(barcap + QStringLiteral(" Numbering"), this);
    rgnumtype->setObjectName(QStringLiteral("rgnumtype"));
    follow = new QRadioButton(QStringLiteral("&Follow sequence"), rgnumtype);
    newsequence = new QRadioButton(QStringLiteral("New &sequence starting..."), rgnumtype);
    auto *types = new QVBoxLayout(rgnumtype);
    types->addWidget(follow);
    types->addWidget(newsequence);
    labbarnum = new QLabel(barcap + QStringLiteral(" &Number"), this);
    edBarnum = new QLineEdit(this);
    edBarnum->setObjectName(QStringLiteral("edBarnum"));
    labbarnum->setBuddy(edBarnum);
    auto *numberrow = new QHBoxLayout;
    numberrow->addWidget(labbarnum);
    numberrow->addWidget(edBarnum);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    explain = makeexplainbutton(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rgnumtype);
    layout->addLayout(numberrow);
    layout->addLayout(okcancelrow(ok, cancel, explain));

    // toggled, unlike clicked, also fires when code changes the button, so setforcednumber and the
    // Cancel handler need not call typechanged themselves. Watching one button is enough, as
    // checking the other unchecks it.
    connect(follow, &QRadioButton::toggled, this, [this] { typechanged(); });
    connect(edBarnum, &QLineEdit::textChanged, this, [this](const QString &text) {
        QString digits;
        for (const QChar c : text)
            if (c >= u'0' && c <= u'9') digits += c;
        // setText sends textChanged again, but the second pass finds only digits and stops. Typing
        // "12a" therefore leaves "12". Without the comparison the handler would call itself
        // without end.
        if (digits != text) edBarnum->setText(digits);
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        // A number that cannot be used keeps the dialog open for correction instead of closing it.
        if (forcednumber() < 0) {
            showmessagebox("Bar numbering", termbarcap() + " Number is impossible, please correct.", mterror, mbok);
            return;
        }
        done(mrok);
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // After Cancel, forcednumber gives 0 whatever was typed.
        follow->setChecked(true);
        done(mrcancel);
    });
    follow->setChecked(true);
    typechanged();
}

int32_t Tbarnumberform::forcednumber() const
{
    // The box may still show the barline's own number here, so it must not be read while following
    // the sequence.
    if (follow->isChecked()) return 0;
    bool good = false;
    // An empty box or a number too long for 64 bits fails to convert and gives -1. "70000"
    // converts but is over the limit, so it gives -1 too; "0" gives 0, the same as following the
    // sequence.
    const qlonglong n = edBarnum->text().toLongLong(&good);
    // The barline holds its forced number in 16 bits: a larger one could
    // only come back as some other number.
    return good && n >= 0 && n <= 65535 ? int32_t(n) : -1;
}

void Tbarnumberform::setforcednumber(int32_t n, int32_t current)
{
    (n != 0 ? newsequence : follow)->setChecked(true);
    // With n = 12 the new sequence is checked and the box shows 12. With n = 0 and current = 7 the
    // sequence is followed and 7 shows in a disabled box.
    edBarnum->setText(QString::number(n != 0 ? n : current));
}

void Tbarnumberform::typechanged()
{
    // The number can be edited only for a new sequence; its label is greyed along with it.
    edBarnum->setEnabled(newsequence->isChecked());
    labbarnum->setEnabled(newsequence->isChecked());
}

} // namespace sv
