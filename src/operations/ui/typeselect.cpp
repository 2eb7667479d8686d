/*
 * Builds a dialog with one button per kind of object and returns the kind pressed. The table
 * typebuttons drives both halves: the constructor creates the buttons from it, all disabled, and
 * FormActivate enables those whose kinds occur in the selection each time the dialog is shown. A
 * press stores chosenkind and closes with result 1, the one result for which askobjecttype passes
 * the kind on.
 */
#include "operations/ui/typeselect.h"

#include "model/common.h"
#include "model/score.h"
#include "services/mydialoglib.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <bitset>

namespace sv {

namespace {

struct Typebutton {
    QPushButton *Ttypeselect::*button;
    const char *caption;
    uint8_t kind;
    // Several kinds can enable one button, but a press reports only the single kind above: a
    // selected header text enables Text, which answers okfulltext.
    std::initializer_list<uint8_t> kinds; // what enables it
};

// The order sets the places in the grid, two to a row, so Clefs (index 2) stands in row 1, column
// 0.
const Typebutton typebuttons[] = {
    {&Ttypeselect::ButNotes, "&Notes", oknote, {oknote}},
    {&Ttypeselect::ButAccids, "&Accidentals", okaccidental, {okaccidental}},
    {&Ttypeselect::ButClefs, "&Clefs", okclef, {okclef}},
    {&Ttypeselect::ButKeysigs, "&Key signatures", okkeysig, {okkeysig}},
    {&Ttypeselect::ButLines, "&Lines", okline, {okline}},
    {&Ttypeselect::ButHairpins, "&Hairpins", okhairpin, {okhairpin}},
    {&Ttypeselect::ButCurves, "C&urves", okcurve, {okcurve}},
    {&Ttypeselect::ButText, "&Text", okfulltext, {oktext, okheadertext, okfootertext, okfulltext}},
    {&Ttypeselect::butTempo, "T&empo Marks", oktempo, {oktempo}},
};

} // namespace



// The dialog keeps references to score and session, so both must outlive it.
Ttypeselect::Ttypeselect(const Tscore &score, const Tsession &session, QWidget *parent)
    : TKitDialog(parent), chosenkind(oknothing), score_(score), session_(session)
{
    setWindowTitle(QStringLiteral("Object type selection"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    resize(413, 343);

    auto *top = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("The following object types have been selected:"), this);
    QFont bold = f;
    bold.setBold(true);
    bold.setPixelSize(16);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignHCenter);
    top->addWidget(heading);
    auto *prompt =
        new QLabel(QStringLiteral("Select which type of object you wish to inspect or alter the properties of:"), this);
    QFont italic = f;
    // The prompt differs from the heading only by font, both being derived from f.
    italic.setItalic(true);
    prompt->setFont(italic);
    prompt->setAlignment(Qt::AlignHCenter);
    prompt->setWordWrap(true);
    top->addWidget(prompt);

    auto *box = new QGroupBox(QStringLiteral(" Types selected "), this);
    auto *grid = new QGridLayout(box);
    int n = 0;
    for (const Typebutton &t : typebuttons) {
        auto *b = new QPushButton(QString::fromLatin1(t.caption), box);
        b->setEnabled(false);
        this->*t.button = b;
        const uint8_t kind = t.kind;
        connect(b, &QPushButton::clicked, this, [this, kind] {
            chosenkind = kind;
            done(1);
        });
        // The tempo button sits centred under the two columns.
        if (t.kind == oktempo) grid->addWidget(b, n / 2 + 1, 0, 1, 2, Qt::AlignHCenter);
        else grid->addWidget(b, n / 2, n % 2);
        ++n;
    }
    butTempo->setVisible(true);
    top->addWidget(box);

    auto *row = new QHBoxLayout;
    row->addStretch();
    bbExplain = new QPushButton(QStringLiteral("Explain"), this);
    bbabort = new QPushButton(QStringLiteral("C&ancel"), this);
    row->addWidget(bbExplain);
    row->addWidget(bbabort);
    top->addLayout(row);
    connect(bbabort, &QPushButton::clicked, this, [this] { done(2); });
    // Escape and the window's close button end in rejected with result 0; this turns it into 2,
    // the result Cancel gives.
    connect(this, &QDialog::rejected, this, [this] { setResult(2); });
    connect(bbExplain, &QPushButton::clicked, this, [this] {
        if (isonprimarymonitor(this)) QWhatsThis::enterWhatsThisMode();
    });
}

void Ttypeselect::FormActivate()
{
    std::bitset<29> present;
    const auto &selection = session_.selection;
    // Entries count from 1, and the second test keeps the index inside the vector should
    // selectioncount be larger.
    for (int i = 1; i <= session_.selectioncount && i < int(selection.size()); ++i) {
        const Tselectionentry &e = selection[std::size_t(i)];
        if (!isstave(score_, e.stave)) continue;
        const Tstaverecord &r = *score_.staves[e.stave];
        // An entry whose object number lies outside the stave's objects is passed over, like one
        // whose stave does not exist.
        if (e.object < 1 || e.object > lastobject(r)) continue;
        const uint8_t kind = r.objects[e.object].typ;
        // bitset::set throws for a position out of range, so kinds of 29 and above are left out.
        if (kind < present.size()) present.set(kind);
    }
    for (const Typebutton &t : typebuttons) {
        bool on = false;
        for (uint8_t k : t.kinds) on = on || present.test(k);
        (this->*t.button)->setEnabled(on);
    }
}

void Ttypeselect::showEvent(QShowEvent *event)
{
    // Enabling the buttons at each show, not in the constructor, makes them follow the selection
    // as it is then.
    TKitDialog::showEvent(event);
    FormActivate();
}

uint8_t askobjecttype(const Tscore &score, const Tsession &session, QWidget *parent)
{
    Ttypeselect dialog(score, session, parent);
    return dialog.exec() == 1 ? dialog.chosenkind : uint8_t(oknothing);
}

} // namespace sv
