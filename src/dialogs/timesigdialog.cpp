/*
 * Edits a time signature through three linked controls: a style, a set of quick choices and a pair
 * of numbers. On first showing, FormActivate loads the first selected object into them. After that
 * a quick choice writes the numbers and returns the style to numbered, while typing a number moves
 * the quick choice through syncquickset. The style decides in typeclick which number fields can be
 * edited. The getters read the widgets directly, so no separate copy of the answer has to be kept
 * in step.
 */
#include "dialogs/timesigdialog.h"

#include "services/mydialoglib.h"
#include "services/ui/radiogroup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

namespace {

// The last entry is not a number: readnumber turns it into 0, and setlowernumber selects it for 0
// or less. The seven before it must stay numeric and in front, because setlowernumber searches
// indexes 0 to 6.
const char *const lowervalues[] = {"1", "2", "4", "8", "16", "32", "64", "X"};
// lowerleft applies this limit as well, because an editable combo box has no number range of its
// own.
constexpr int maxfigure = 255;

// Surrounding spaces are dropped, so " 8 " gives 8. No range is applied here; that is left to
// lowerleft.
int readnumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace


Ttimesigdialog::Ttimesigdialog(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(oktimesig, score, session, parent)
{
    setObjectName(QStringLiteral("Ttimesigdialog"));
    setWindowTitle(QStringLiteral("Time signature"));
    rgType = new TRadioGroup(QStringLiteral(" &Type "), this);
    rgType->setObjectName(QStringLiteral("rgType"));
    for (const QString &c : {QStringLiteral("Normal numbered"), QStringLiteral("c"), QStringLiteral("\u00A2"),
                             QStringLiteral("Single number")})
        rgType->additem(c);
    rgCommontypes = new TRadioGroup(QStringLiteral(" &Quick set "), this);
    rgCommontypes->setObjectName(QStringLiteral("rgCommontypes"));
    for (const char *c : {"&2/4", "&3/4", "&4/4", "3/&8", "&6/8", "Oth&er"})
        rgCommontypes->additem(QString::fromLatin1(c));
    rgCommontypes->setcolumns(3);
    // Item 2 is 4/4, which agrees with the starting values of the two number fields below.
    rgCommontypes->setitemindex(2);

    auto *other = new QGroupBox(QStringLiteral(" Other "), this);
    seUpper = new QSpinBox(other);
    seUpper->setObjectName(QStringLiteral("seUpper"));
    // A time signature holds each number in a byte.
    seUpper->setRange(1, maxfigure);
    seUpper->setValue(4);
    combolower = new QComboBox(other);
    combolower->setObjectName(QStringLiteral("combolower"));
    combolower->setEditable(true);
    for (const char *v : lowervalues) combolower->addItem(QString::fromLatin1(v));
    combolower->setCurrentIndex(2);
    labupper = new QLabel(QStringLiteral("&Upper Number"), other);
    labupper->setBuddy(seUpper);
    lablower = new QLabel(QStringLiteral("&Lower Number"), other);
    lablower->setBuddy(combolower);
    auto *form = new QFormLayout(other);
    form->addRow(labupper, seUpper);
    form->addRow(lablower, combolower);

    connect(rgType, &TRadioGroup::itemclicked, this, [this] { typeclick(); });
    connect(rgCommontypes, &TRadioGroup::itemclicked, this, [this](int i) { quicksetclick(i); });
    // Only changes made while the field has the focus move the quick choice. quicksetclick sets
    // the numbers one after the other, so going from 4/4 to 6/8 passes through 6/4, which would
    // otherwise jump to the last item on the way.
    connect(seUpper, &QSpinBox::valueChanged, this, [this] {
        if (seUpper->hasFocus()) syncquickset();
    });
    connect(combolower, &QComboBox::currentTextChanged, this, [this] {
        if (combolower->hasFocus()) syncquickset();
    });
    // Checked when editing ends and not at each keystroke, so a half-typed number raises no
    // message.
    connect(combolower->lineEdit(), &QLineEdit::editingFinished, this, [this] { lowerleft(); });

    makeguidebutton(QStringLiteral("Access Guide to Good Notation"));
    bbGuide->setText(QStringLiteral("&Guide"));
    makeexplainbutton();
    makeokcancel(this, bbOK, bbCancel, QStringLiteral("&OK"), true);

    auto *right = new QVBoxLayout;
    right->addWidget(rgCommontypes);
    right->addWidget(other);
    right->addStretch();
    auto *groups = new QHBoxLayout;
    groups->addWidget(rgType);
    groups->addLayout(right);
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttonrow({bbGuide, bbExplain}, {bbOK, bbCancel}));
    resize(346, 321);
}

int Ttimesigdialog::timesigstyle() const { return rgType->itemindex(); }

// Styles 1 and 2 also load the numbers they stand for, 4/4 and 2/2. Because numbers may be
// overwritten here, a caller with its own numbers must set the style first.
void Ttimesigdialog::settimesigstyle(int style)
{
    if (style < 0 || style > 3) return;
    rgType->setitemindex(style);
    if (style == 1) {
        setuppernumber(4);
        setlowernumber(4);
    } else if (style == 2) {
        setuppernumber(2);
        setlowernumber(2);
    } else if (style == 3) {
        setlowernumber(0);
    }
    typeclick();
}

int Ttimesigdialog::uppernumber() const { return seUpper->value(); }

// The spin box clamps to its range, so 0 is shown as 1.
void Ttimesigdialog::setuppernumber(int n) { seUpper->setValue(n); }

int Ttimesigdialog::lowernumber() const { return readnumber(combolower->currentText()); }

// 8 matches index 3 and selects it, 6 matches nothing and is written as plain text, and 0 or a
// negative number starts and stays at index 7.
void Ttimesigdialog::setlowernumber(int n)
{
    int item = n > 0 ? -1 : 7;
    for (int i = 0; i < 7; ++i)
        if (QString::fromLatin1(lowervalues[i]).toInt() == n) item = i;
    // A number the list lacks (3/6, 7/12) is shown as it is: "X" would
    // store 0 in its place on OK.
    if (item < 0) {
        combolower->setEditText(QString::number(n));
        return;
    }
    combolower->setCurrentIndex(item);
    combolower->setEditText(QString::fromLatin1(lowervalues[item]));
}

// The first three items share the lower number 4, so the index is the upper number less 2: 3/4
// gives 1. 3/8 and 6/8 give 3 and 4, and any other pair gives 5.
void Ttimesigdialog::syncquickset()
{
    const int upper = uppernumber(), lower = lowernumber();
    int item = 5;
    if (lower == 4 && upper >= 2 && upper <= 4) item = upper - 2;
    else if (lower == 8 && upper == 3) item = 3;
    else if (lower == 8 && upper == 6) item = 4;
    rgCommontypes->setitemindex(item);
}

// Style 0 opens both numbers, style 3 only the upper one, and styles 1 and 2 neither. Style 3 also
// puts 1 in the lower field, replacing whatever was there.
void Ttimesigdialog::typeclick()
{
    const int style = timesigstyle();
    const bool upper = style == 0 || style == 3, lower = style == 0;
    seUpper->setEnabled(upper);
    labupper->setEnabled(upper);
    combolower->setEnabled(lower);
    lablower->setEnabled(lower);
    if (style == 3) {
        combolower->setCurrentIndex(0);
        combolower->setEditText(QStringLiteral("1"));
    }
}

// Item 5 has no row in the table: it keeps the present numbers and only returns the style to
// numbered.
void Ttimesigdialog::quicksetclick(int item)
{
    static const int numbers[5][2] = {{2, 4}, {3, 4}, {4, 4}, {3, 8}, {6, 8}};
    if (item >= 0 && item < 5) {
        setuppernumber(numbers[item][0]);
        setlowernumber(numbers[item][1]);
    }
    settimesigstyle(0);
}

void Ttimesigdialog::lowerleft()
{
    bool ok = false;
    int n = combolower->currentText().trimmed().toInt(&ok);
    if (!ok || n < 0 || n > maxfigure) {
        showmessagebox("Time signature definition", "Bad input for lower number", mterror, mbok);
        // After the message the field is given a usable value: 300 becomes 255, -5 becomes 0, and
        // text that is no number becomes 0.
        n = ok ? std::clamp(n, 0, maxfigure) : 0;
    }
    combolower->setEditText(QString::number(n));
}

void Ttimesigdialog::FormActivate()
{
    Tobjectrecord o;
    if (session().selectioncount < 1 || !getselectedobject(score(), session(), 1, o)) return;
    const Ttimesigdata &t = o.timesig;
    if (t.spec == 0) settimesigstyle(t.fig1 ? 3 : 0);
    else if (t.spec == 1 || t.spec == 2) settimesigstyle(t.spec);
    // The numbers follow the style because settimesigstyle can change them; in the other order,
    // style 3 would replace the stored lower number with 1.
    if (t.spec == 0 || t.spec == 3) setuppernumber(t.top);
    if (t.spec == 0) setlowernumber(t.bot);
    syncquickset();
}

void Ttimesigdialog::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // Loads the selection on the first showing only, so hiding and showing the dialog again keeps
    // what the user has entered.
    if (activated_) return;
    activated_ = true;
    FormActivate();
}

} // namespace sv
