/*
 * Lets the user pick a swing ratio and a range, and keeps the ratio buttons, Memo1 and the hidden
 * edother on one value. Clicks on a fixed ratio go straight to setswingratio(); edits in either
 * box reach it through typed() and swingboxnumber(). It then ticks the matching button and
 * rewrites both boxes. shown_ holds the value set last, so an unchanged value ends the round, and
 * writing_ keeps the dialog's own writing from being taken for typing.
 */
#include "dialogs/swungdialog.h"

#include "services/mydialoglib.h"
#include "services/ui/explainhelp.h"
#include "services/ui/radiogroup.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace sv {

namespace {

const char *const tagproperty = "tag";

} // namespace

// The '%' signs go after the check, so a lone "%" counts as digitsonly yet holds no number and
// gives 50, while "67%" gives 67. Empty text is not digitsonly, and a number too large for an int
// gives 50 as well.
int swingboxnumber(const QString &text, bool &digitsonly)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    digitsonly = !t.isEmpty();
    for (QChar c : t)
        if (!c.isDigit() && c != QLatin1Char('%')) digitsonly = false;
    t.remove(QLatin1Char('%'));
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : 50;
}

TFormSwung::TFormSwung(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Swung Duplets"));
    rgRange = new TRadioGroup(QStringLiteral(" Range "), this);
    rgRange->setObjectName(QStringLiteral("rgRange"));
    // range() returns the place in this list, from 0 for "This duplet" to 4 for "Whole score", so
    // the order of the captions carries meaning.
    for (const char *item : {"This duplet", "All on this stave", "All staves so named", "All on this system", "Whole score"})
        rgRange->additem(QString::fromLatin1(item));
    rgRange->setitemindex(0);

    gbratio = new QGroupBox(QStringLiteral(" Swung Ratio "), this);
    auto *ratios = new QVBoxLayout(gbratio);
    auto *group = new QButtonGroup(gbratio);
    auto button = [&](const char *name, const char *caption, int tag) {
        auto *b = new QRadioButton(QString::fromLatin1(caption), gbratio);
        b->setObjectName(QLatin1String(name));
        b->setProperty(tagproperty, tag);
        group->addButton(b);
        ratios->addWidget(b);
        return b;
    };
    // The tag is the first note's share in percent: 75 splits the pair three to one, 67 about two
    // to one. The 0 of rbOther is a filler that setswingratio() and swingratio() pass over.
    rbtime1 = button("rbtime1", "Hornpipe", 75);
    rbtime2 = button("rbtime2", "Jazz triplets", 67);
    rbTime3 = button("rbTime3", "Lazy jazz", 64);
    rbtime4 = button("rbtime4", "Laid back jazz", 60);
    rbreset = button("rbreset", "Plain", 50);
    rbOther = button("rbOther", "Other", 0);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    auto *panellayout = new QHBoxLayout(panel);
    labother = new QLabel(QStringLiteral("Length of first note"), panel);
    Memo1 = new QPlainTextEdit(panel);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFixedSize(70, Memo1->fontMetrics().lineSpacing() + 14);
    QTextOption option = Memo1->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight);
    Memo1->document()->setDefaultTextOption(option);
    labother->setBuddy(Memo1);
    panellayout->addWidget(labother);
    panellayout->addWidget(Memo1);
    edother = new QLineEdit(this);
    edother->setObjectName(QStringLiteral("edother"));
    edother->setVisible(false);

    bbOK = new QPushButton(QStringLiteral("OK"), this);
    bbOK->setDefault(true);
    bbCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bbExplain = makeexplainbutton(this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {bbOK, bbCancel, bbExplain}) buttons->addWidget(b);

    auto *right = new QVBoxLayout;
    right->addWidget(gbratio);
    right->addWidget(panel);
    auto *top = new QHBoxLayout;
    top->addWidget(rgRange);
    top->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(edother);
    layout->addLayout(buttons);

    // rbOther is not connected: ticking it leaves the number in the boxes, and swingratio() then
    // reads Memo1. setChecked() does not emit clicked, so setswingratio() does not come back here.
    for (QRadioButton *b : {rbtime1, rbtime2, rbTime3, rbtime4, rbreset})
        connect(b, &QRadioButton::clicked, this, [this, b] { setswingratio(b->property(tagproperty).toInt()); });
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!writing_) typed(Memo1->toPlainText());
    });
    connect(edother, &QLineEdit::textEdited, this, [this](const QString &text) {
        // With the sign taken off first, a lone "%" arrives empty and is ignored, where the same
        // text in Memo1 sets 50.
        if (!writing_) typed(QString(text).remove(QLatin1Char('%')));
    });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    // shown_ starts at -1, so this first call passes the test for an unchanged value and fills
    // both boxes.
    setswingratio(50);
}

std::array<QRadioButton *, 6> TFormSwung::ratiobuttons() const
{
    return {rbtime1, rbtime2, rbTime3, rbtime4, rbreset, rbOther};
}

int TFormSwung::swingratio() const
{
    for (QRadioButton *b : ratiobuttons())
        if (b->isChecked() && b != rbOther) return b->property(tagproperty).toInt();
    QString digits;
    // Characters other than digits are skipped, not refused: "6x7%" counts as 67.
    for (QChar c : Memo1->toPlainText())
        if (c.isDigit()) digits += c;
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 50;
}

void TFormSwung::setswingratio(int value)
{
    if (value == shown_) return;
    shown_ = value;
    QRadioButton *match = rbOther;
    for (QRadioButton *b : ratiobuttons())
        if (b != rbOther && b->property(tagproperty).toInt() == value) match = b;
    match->setChecked(true);
    const QString text = QString::number(value) + QLatin1Char('%');
    // setPlainText() emits textChanged at once; without the flag typed() would run on text that is
    // still being set here.
    writing_ = true;
    Memo1->setPlainText(text);
    // Typing goes on before the sign.
    QTextCursor cursor = Memo1->textCursor();
    // "67%" has three characters, so position 2 lies between the 7 and the sign.
    cursor.setPosition(int(text.size()) - 1);
    Memo1->setTextCursor(cursor);
    edother->setText(text);
    writing_ = false;
}

// Text with other characters stays in the box and the old value stands. Cutting "60%" to "6%"
// ticks rbOther; a 7 typed after the 6 then ticks "Jazz triplets".
void TFormSwung::typed(const QString &text)
{
    bool digitsonly = false;
    const int n = swingboxnumber(text, digitsonly);
    if (n != shown_ && digitsonly) setswingratio(n);
}

int TFormSwung::range() const { return rgRange->itemindex(); }
void TFormSwung::setrange(int index) { rgRange->setitemindex(index); }

void TFormSwung::thisdupletonly()
{
    const QList<QRadioButton *> items = rgRange->findChildren<QRadioButton *>();
    for (qsizetype i = 1; i < items.size(); ++i) items[i]->setVisible(false);
    // A range chosen earlier would otherwise stay selected behind a hidden button.
    rgRange->setitemindex(0);
}

} // namespace sv
