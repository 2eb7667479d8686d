/*
 * Builds the controls for the options kept with a score and translates between option values and
 * button ids. The getters and setters work directly on the controls, which hold the only copy of
 * each value. setterms swaps the British and American captions and ends with colourframe, which
 * colours the frame and its children afresh. The push buttons get no handler here, so the owner
 * has to connect them.
 */
#include "dialogs/framescoreopts.h"

#include "services/colourlib.h"
#include "services/programsettings.h"
#include "services/ui/dialogkit.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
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

// Ordered from longest to shortest; the position is the button id and so the pulse index. Both
// lists need the same order, or changing the terms would change the meaning of a stored index.
const char *const pulsebritish[6] = {"Semibreve", "Minim", "Crotchet", "Quaver", "Semiquaver", "Demisemiquaver"};
const char *const pulseamerican[6] = {"Whole note", "Half note", "Quarter note", "Eighth note", "Sixteenth note",
                                      "Thirty-second note"};

// The array arrives as a bare pointer without its length, so count must not exceed the number of
// captions.
QStringList names(const char *const *captions, int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i) list << QString::fromLatin1(captions[i]);
    return list;
}

// Page and bar numbers in bold, with at most four digits typed.
QSpinBox *numberbox()
{
    // Made without a parent; adding it to the frame's grid later makes the frame its owner. The
    // same holds for the other controls built in the constructor.
    auto *s = new QSpinBox;
    s->setRange(1, 10000);
    s->setValue(1);
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    f.setPixelSize(16);
    s->setFont(f);
    // QAbstractSpinBox::lineEdit() is protected, so the inner edit is looked up as a child.
    // QSpinBox creates it in its constructor, so the pointer is not null here.
    s->findChild<QLineEdit *>()->setMaxLength(4);
    return s;
}

} // namespace

TFrameScoreOpts::TFrameScoreOpts(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrScoreOpt"));
    auto *grid = new QGridLayout(this);
    auto *caption = new QLabel(QStringLiteral("The settings on this page are saved with the score"));
    QFont f = caption->font();
    f.setBold(true);
    f.setItalic(true);
    caption->setFont(f);
    grid->addWidget(caption, 0, 0, 1, 3);
    sefirstpage = numberbox();
    sefirstbar = numberbox();
    auto *fp = new QLabel(QStringLiteral("Fi&rst page number"));
    // A label can't take the focus itself; with a buddy, its shortcut letter moves the focus to
    // the spin box.
    fp->setBuddy(sefirstpage);
    auto *fb = new QLabel(QStringLiteral("First &bar number"));
    fb->setBuddy(sefirstbar);
    grid->addWidget(fp, 1, 0);
    grid->addWidget(sefirstpage, 1, 1);
    grid->addWidget(fb, 2, 0);
    grid->addWidget(sefirstbar, 2, 1);
    bbThispagesetup = new QPushButton(QStringLiteral("This pa&ge layout"));
    grid->addWidget(bbThispagesetup, 1, 2);
    cbQuartertones = new QCheckBox(QStringLiteral("Allow \u00BC tones"));
    cbGHB = new QCheckBox(QStringLiteral("G&HB music"));
    grid->addWidget(cbQuartertones, 3, 0);
    grid->addWidget(cbGHB, 3, 1);
    auto *spacingbox = new QGroupBox(QStringLiteral(" Spa&cing "));
    const char *const spacings[5] = {"Extra narrow", "Narrow", "Standard", "Wide", "Very Wide"};
    rgSpacing = radiobuttons(this, spacingbox, names(spacings, 5));
    gbPulse = new QGroupBox(QStringLiteral(" P&ulse "));
    rgPulse = radiobuttons(this, gbPulse, names(pulsebritish, 6));
    // Id 2 is the crotchet or quarter note, the third caption in either list.
    choosebutton(rgPulse, 2);
    grid->addWidget(spacingbox, 4, 0);
    grid->addWidget(gbPulse, 4, 1);
    auto *symbols = new QHBoxLayout;
    sesymbolsize = new QSpinBox;
    // The range also limits setsymbolsize: 60 becomes 75. The step of 5 counts only for stepping,
    // so a typed 83 stays 83.
    sesymbolsize->setRange(75, 125);
    sesymbolsize->setSingleStep(5);
    sesymbolsize->setValue(100);
    symbols->addWidget(new QLabel(QStringLiteral("Start symbol size")));
    symbols->addWidget(sesymbolsize);
    symbols->addWidget(new QLabel(QStringLiteral("%")));
    grid->addLayout(symbols, 5, 0);
    gbFullbar = new QGroupBox(QStringLiteral(" Full bar rest is "));
    // The order fixes the ids, 0 for the semibreve and 1 for the breve, on which setsemibreverest
    // and setterms rely.
    const char *const rests[2] = {"Semibreve", "Breve"};
    rgFullbar = radiobuttons(this, gbFullbar, names(rests, 2), 2);
    grid->addWidget(gbFullbar, 5, 1);
    auto *keys = new QGroupBox(QStringLiteral("Key sig changes"));
    cbNaturals = new QCheckBox(QStringLiteral("With &naturals"));
    (new QVBoxLayout(keys))->addWidget(cbNaturals);
    grid->addWidget(keys, 6, 0);
    bbFonts = new QPushButton(QStringLiteral("F&onts Information"));
    bbStatistics = new QPushButton(QStringLiteral("Scor&e Statistics"));
    auto *info = new QVBoxLayout;
    info->addWidget(bbFonts);
    info->addWidget(bbStatistics);
    grid->addLayout(info, 6, 1);
}

int TFrameScoreOpts::firstpagenumber() const { return sefirstpage->value(); }
void TFrameScoreOpts::setfirstpagenumber(int page) { sefirstpage->setValue(page); }
int TFrameScoreOpts::firstbarnumber() const { return sefirstbar->value(); }
void TFrameScoreOpts::setfirstbarnumber(int bar) { sefirstbar->setValue(bar); }
bool TFrameScoreOpts::quartertones() const { return cbQuartertones->isChecked(); }
void TFrameScoreOpts::setquartertones(bool on) { cbQuartertones->setChecked(on); }
bool TFrameScoreOpts::ghbmusic() const { return cbGHB->isChecked(); }
void TFrameScoreOpts::setghbmusic(bool on) { cbGHB->setChecked(on); }
// Button ids count from 0 and spacings from 1: Standard has id 2 and gives 3. With no button
// checked, checkedId is -1 and the result is 0.
int TFrameScoreOpts::spacing() const { return rgSpacing->checkedId() + 1; }
void TFrameScoreOpts::setspacing(int spacing) { choosebutton(rgSpacing, spacing - 1); }
int TFrameScoreOpts::pulseindex() const { return rgPulse->checkedId(); }
void TFrameScoreOpts::setpulseindex(int index) { choosebutton(rgPulse, index); }
int TFrameScoreOpts::symbolsize() const { return sesymbolsize->value(); }
void TFrameScoreOpts::setsymbolsize(int percent) { sesymbolsize->setValue(percent); }
// Value and button id run opposite ways: 0 checks button 1, another value button 0. There is no
// getter beside it; the choice can be read from rgFullbar.
void TFrameScoreOpts::setsemibreverest(int value) { choosebutton(rgFullbar, value == 0 ? 1 : 0); }
bool TFrameScoreOpts::withnaturals() const { return cbNaturals->isChecked(); }
void TFrameScoreOpts::setwithnaturals(bool on) { cbNaturals->setChecked(on); }

void TFrameScoreOpts::setterms(bool british)
{
    // Taken before the captions change and put back afterwards, so new words never alter the
    // chosen pulse or rest.
    const int pulse = rgPulse->checkedId(), rest = rgFullbar->checkedId();
    const auto *names = british ? pulsebritish : pulseamerican;
    // The 6 must match both caption lists and the number of pulse buttons, because button(i)
    // returns null for an unknown id.
    for (int i = 0; i < 6; ++i) rgPulse->button(i)->setText(QString::fromLatin1(names[i]));
    gbFullbar->setTitle(british ? QStringLiteral(" Full bar rest is ") : QStringLiteral(" Full measure rest is "));
    rgFullbar->button(0)->setText(british ? QStringLiteral("Semibreve") : QStringLiteral("Whole note"));
    rgFullbar->button(1)->setText(british ? QStringLiteral("Breve") : QStringLiteral("Double"));
    // The same in both vocabularies; it replaces the caption with the fraction sign that the
    // constructor gave the box.
    cbQuartertones->setText(QStringLiteral("Allow &quarter tones"));
    choosebutton(rgPulse, pulse);
    choosebutton(rgFullbar, rest);
    colourframe();
}

void TFrameScoreOpts::colourframe()
{
    const uint32_t colour = dialogcolour(formcolour);
    setwidgetcolour(this, colour);
    // Both shades are derived from the frame's own colour, not one from the other.
    const uint32_t groups = lightencolour(colour, 0.5), panels = lightencolour(colour, 0.25);
    // findChildren goes down through all levels, so it also reaches the line edits inside the spin
    // boxes.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (qobject_cast<QGroupBox *>(w)) {
            setwidgetcolour(w, groups);
        } else if (qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QLineEdit *>(w)) {
            // Only the Base role, the background behind editable text, changes; the rest of the
            // palette is kept.
            QPalette p = w->palette();
            // The colour holds red in its lowest byte, then green, then blue: 0xC8FFFF becomes red
            // 255, green 255, blue 200.
            p.setColor(QPalette::Base, QColor(int(panels & 0xFF), int(panels >> 8 & 0xFF), int(panels >> 16 & 0xFF)));
            w->setPalette(p);
        } else if (w->metaObject() == &QFrame::staticMetaObject) {
            setwidgetcolour(w, panels);
        }
    }
}

} // namespace sv
