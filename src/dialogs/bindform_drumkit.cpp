// The Drum Kit page of the stave attributes dialog and the Sound page's two
// "Play arpeggio" buttons.
#include "dialogs/bindform.h"

#include "dialogs/dialoghost.h"
#include "dialogs/drumkitpicture.h"
#include "documents/percmaplib.h"
#include "layout/emptystaves.h"
#include "model/pitch.h"
#include "playback/ui/percmapform.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/terminology.h"
#include "services/textcodec.h"
#include "services/ui/radiogroup.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace sv {

namespace {

// One submenu of the note's popup menu. Each key is both the number drumsoundname() turns into the
// entry's text and the value setpercentry() stores.
struct Tsoundfamily {
    const char *caption;
    std::vector<uint8_t> keys;
};

// Submenus and their entries appear in the order written here. Key 0 must not be listed, because
// in the percussion map it stands for an undefined note.
const Tsoundfamily soundfamilies[] = {
    {"Drums", {35, 36, 38, 40, 86, 87}},
    {"Toms", {41, 43, 45, 47, 48, 50}},
    {"Bongos, Congas", {60, 61, 62, 63, 64}},
    {"Cymbals", {42, 44, 46, 49, 51, 52, 55, 57, 59}},
    {"Bells", {34, 53, 56, 67, 68, 83, 84}},
    {"Scrapers, Shakers", {29, 30, 58, 69, 70, 73, 74, 82, 85, 54}},
    {"Wood, sticks", {31, 37, 75, 76, 77}},
    {"Metal drums", {65, 66}},
    {"Whistles", {71, 72, 78, 79}},
    {"Triangles", {80, 81}},
    {"Noises", {27, 28, 32, 33, 39}},
};

// Title shared by the message boxes of this page.
const std::string heading = "Percussion map";

void libraryfailed(const std::exception &e)
{
    showmessagebox(heading, fillslots(loadstr(msgdrumkitunusable), {e.what()}), mterror, mbok);
}

// Row i of the list becomes element i of the vector. bbsavePercClick() relies on this when it uses
// an index into the names as a row number.
std::vector<std::string> listednames(const QListWidget *list)
{
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i) names.push_back(fromqstring(list->item(i)->text()));
    return names;
}

} // namespace

void Tbindform::builddrumkitpage()
{
    // Sound page: each instrument button gets its arpeggio button.
    auto *instlayout = static_cast<QGridLayout *>(bbInstrumentUp->parentWidget()->layout());
    // The buttons go into column 2 of the grid that already holds the instrument buttons, row 0
    // for the upper and row 1 for the lower instrument.
    sbHear = new QToolButton(bbInstrumentUp->parentWidget());
    sbhear2 = new QToolButton(bbInstrumentUp->parentWidget());
    sbHear->setObjectName(QStringLiteral("sbHear"));
    sbhear2->setObjectName(QStringLiteral("sbhear2"));
    for (QToolButton *b : {sbHear, sbhear2}) {
        b->setText(QStringLiteral("\u266B"));
        b->setToolTip(QStringLiteral("Play arpeggio"));
    }
    instlayout->addWidget(sbHear, 0, 2);
    instlayout->addWidget(sbhear2, 1, 2);
    // The lambda captures the dialog and not the number, so an instrument changed since the page
    // was built is the one heard.
    connect(sbHear, &QToolButton::clicked, this, [this] { hearinstrument(score_, upper_, 127); });
    connect(sbhear2, &QToolButton::clicked, this, [this] { hearinstrument(score_, lower_, 127); });

    // Created without a parent; addTab() below hands the page to the tab widget.
    pageDrum = new QWidget;
    auto *drum = new QGridLayout(pageDrum);
    ImPerc = new TDrumkitpicture(percmap, pageDrum);
    ImPerc->setObjectName(QStringLiteral("ImPerc"));
    ImPerc->menuasked = [this](QPoint global) { showpercmenu(global); };
    labhow = new QLabel(QStringLiteral("Mouse over note to show; right-click to change"), pageDrum);
    Label5 = new QLabel(QStringLiteral("%1 notes indicate unallocated pitches")
                            .arg(language ? QStringLiteral("Gray") : QStringLiteral("Grey")),
                        pageDrum);
    rgpercheads = new TRadioGroup(QStringLiteral(" Note Heads "), pageDrum);
    rgpercheads->setObjectName(QStringLiteral("rgpercheads"));
    // The order matters: the item index is passed to the picture as its headstyle, 0 for normal
    // and x-heads, 1 for triangles, 2 for other.
    for (const char *c : {"Normal / x-head", "Triangles", "Other"}) rgpercheads->additem(QString::fromLatin1(c));
    rgpercheads->setitemindex(0);
    gbperclib = new QGroupBox(QStringLiteral(" Percussion Library "), pageDrum);
    auto *liblayout = new QVBoxLayout(gbperclib);
    lbstdperc = new QListWidget(gbperclib);
    lbstdperc->setObjectName(QStringLiteral("lbstdperc"));
    bbUsePerc = new QPushButton(QStringLiteral("Use"), gbperclib);
    bbdelperc = new QPushButton(QStringLiteral("Delete"), gbperclib);
    bbsavePerc = new QPushButton(QStringLiteral("Save"), gbperclib);
    liblayout->addWidget(lbstdperc, 1);
    auto *libbuttons = new QHBoxLayout;
    for (QPushButton *b : {bbUsePerc, bbdelperc, bbsavePerc}) libbuttons->addWidget(b);
    liblayout->addLayout(libbuttons);
    drum->addWidget(ImPerc, 0, 0, 1, 2);
    drum->addWidget(labhow, 1, 0, 1, 2);
    drum->addWidget(Label5, 2, 0, 1, 2);
    drum->addWidget(rgpercheads, 3, 0);
    // The library box stands in column 2 beside rows 0 to 3. The empty row 4 takes the spare
    // height, so the controls stay together at the top.
    drum->addWidget(gbperclib, 0, 2, 4, 1);
    drum->setRowStretch(4, 1);
    pages->addTab(pageDrum, QStringLiteral("&Drum Kit"));

    ppperc = new QMenu(this);
    ppperc->setObjectName(QStringLiteral("ppperc"));
    miStatus = ppperc->addAction(QString());
    miPlay = ppperc->addAction(QStringLiteral("Hear"));
    michangeperc = ppperc->addAction(QStringLiteral("Change"));
    miRemove = ppperc->addAction(QStringLiteral("Remove"));
    ppperc->addSeparator();
    for (const Tsoundfamily &f : soundfamilies) {
        QMenu *family = ppperc->addMenu(QString::fromLatin1(f.caption));
        for (uint8_t key : f.keys) {
            QAction *a = family->addAction(QString::fromStdString(drumsoundname(key)));
            a->setData(int(key));
            // The key is captured by value, since the loop variable is gone by the time an entry
            // is chosen.
            connect(a, &QAction::triggered, this, [this, key] { setpercentry(key); });
        }
    }
    connect(miPlay, &QAction::triggered, this, [this] { miPlayClick(); });
    connect(michangeperc, &QAction::triggered, this, [this] { michangepercClick(); });
    connect(miRemove, &QAction::triggered, this, [this] { miRemoveClick(); });

    connect(rgpercheads, &TRadioGroup::itemclicked, this, [this](int) { redrawdrumkit(); });
    // The picture shows the stave's lines, so a new line count chosen on another page has to reach
    // it too.
    connect(rgstavelines, &TRadioGroup::itemclicked, this, [this](int) { redrawdrumkit(); });
    // Redraws whenever the page comes to the front, which picks up changes made while another page
    // was showing.
    connect(pages, &QTabWidget::currentChanged, this, [this] {
        if (pages->currentWidget() == pageDrum) redrawdrumkit();
    });
    // Use and Delete act on the selected map, so they are enabled only while there is one.
    connect(lbstdperc, &QListWidget::itemSelectionChanged, this, [this] {
        const bool chosen = !lbstdperc->selectedItems().isEmpty();
        bbUsePerc->setEnabled(chosen);
        bbdelperc->setEnabled(chosen);
    });
    connect(bbUsePerc, &QPushButton::clicked, this, [this] { stdpercclick(); });
    connect(lbstdperc, &QListWidget::itemDoubleClicked, this, [this] { stdpercclick(); });
    connect(bbdelperc, &QPushButton::clicked, this, [this] { bbdelpercClick(); });
    connect(bbsavePerc, &QPushButton::clicked, this, [this] { bbsavePercClick(); });
    bbUsePerc->setEnabled(false);
    bbdelperc->setEnabled(false);
}

void Tbindform::redrawdrumkit()
{
    // A radio group without a chosen item can report a negative index; that is drawn as style 0.
    ImPerc->headstyle = std::max(0, rgpercheads->itemindex());
    ImPerc->lines = stavelines();
    ImPerc->drawdrumkit();
}

void Tbindform::fillpercmaps()
{
    lbstdperc->clear();
    // A library file that does not exist yet is no error and simply gives an empty list.
    if (QFileInfo::exists(QString::fromStdString(percmaplibrarypath()))) {
        try {
            for (const std::string &n : librarynames(Tpercmapdocument(percmaplibrarypath())))
                lbstdperc->addItem(toqstring(n));
        } catch (const std::exception &) {
            // An unreadable library also leaves the list empty, without a message. The Use, Save
            // and Delete handlers do report their failures.
            lbstdperc->clear();
        }
    }
    lbstdperc->clearSelection();
    bbUsePerc->setEnabled(false);
    bbdelperc->setEnabled(false);
}

void Tbindform::stdpercclick()
{
    QListWidgetItem *item = lbstdperc->currentItem();
    // In a QListWidget the current item can remain after the selection is cleared, so both are
    // checked.
    if (!item || !item->isSelected()) return;
    try {
        // The library call gets percmap itself to fill; when it returns false the picture is left
        // as it is.
        if (usepercmapfromlibrary(fromqstring(item->text()), percmap)) redrawdrumkit();
    } catch (const std::exception &e) {
        libraryfailed(e);
    }
}

// An index below 0 means nothing was saved, and it is also what remains after an exception. An
// index past the last row means a new name: with three rows and index 3, names[3] is appended as
// row 3 and then made current. A smaller index is an existing row, which is only selected.
void Tbindform::bbsavePercClick()
{
    std::vector<std::string> names = listednames(lbstdperc);
    int index = -1;
    try {
        index = savepercmaptolibrary(names, percmap);
    } catch (const std::exception &e) {
        libraryfailed(e);
    }
    if (index < 0) return;
    if (index >= lbstdperc->count()) lbstdperc->addItem(toqstring(names[size_t(index)]));
    lbstdperc->setCurrentRow(index);
}

void Tbindform::bbdelpercClick()
{
    QListWidgetItem *item = lbstdperc->currentItem();
    if (!item || !item->isSelected()) return;
    try {
        // The library entry goes first. If that is declined or fails, the row stays, so the list
        // keeps matching the file.
        if (!deletepercmapfromlibrary(fromqstring(item->text()))) return;
    } catch (const std::exception &e) {
        libraryfailed(e);
        return;
    }
    // takeItem() gives up ownership of the item, so it has to be deleted here.
    delete lbstdperc->takeItem(lbstdperc->row(item));
    lbstdperc->clearSelection();
    bbUsePerc->setEnabled(false);
    bbdelperc->setEnabled(false);
}

void Tbindform::showpercmenu(QPoint global)
{
    // Entry 0 means the note has no sound: the caption then reads "Not defined" and there is
    // nothing to hear.
    const uint8_t key = ImPerc->entry();
    miStatus->setText(key != 0 ? QStringLiteral("Now ") + QString::fromStdString(drumsoundname(key))
                               : QStringLiteral("Not defined"));
    miPlay->setEnabled(key != 0);
    // popup() returns at once, so the choice arrives later through the triggered signals connected
    // in builddrumkitpage().
    ppperc->popup(global);
}

void Tbindform::setpercentry(uint8_t key)
{
    if (ImPerc->row == 0) return;
    // entry() yields a reference, so this assignment changes the map itself.
    ImPerc->entry() = key;
    redrawdrumkit();
}

void Tbindform::miPlayClick()
{
    // Tests the row first, so entry() is not called when there is no current note. A missing host
    // window also just means silence.
    const uint8_t key = ImPerc->row != 0 ? ImPerc->entry() : 0;
    if (key == 0) return;
    if (Tdialoghost *w = scorehost()) w->playnote(key, 127);
}

void Tbindform::michangepercClick()
{
    if (ImPerc->row == 0) return;
    TPercmapform form(this);
    if (runsubdialog(form) != QDialog::Accepted) return;
    const uint8_t sound = form.chosensound();
    // Accepting the form without picking a sound gives 0. It must not reach setpercentry(), where
    // 0 would erase the note's present sound.
    if (sound == 0) {
        showmessagebox(heading, "Not changed", mtinformation, mbok);
        return;
    }
    // Stored and redrawn before the message, so the picture already shows the new state behind the
    // box.
    setpercentry(sound);
    showmessagebox(heading, "Percussion map for this note set to \"" + drumsoundname(sound) + "\"", mtinformation,
                   mbok);
}

void Tbindform::miRemoveClick()
{
    // setpercentry() makes the same test, but without it here the message would report a removal
    // that did not happen.
    if (ImPerc->row == 0) return;
    setpercentry(0);
    showmessagebox(heading, "Percussion map for this note removed.", mtinformation, mbok);
}

} // namespace sv
