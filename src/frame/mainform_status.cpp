// The frame's bottom panel: the page tabs and the position text on the
// left, the tool text on the right.
#include "frame/mainform.h"

#include "model/session.h"
#include "frame/statustexts.h"
#include "model/common.h"
#include "services/programstate.h"
#include "services/textcodec.h"
#include "window/mdichild.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace sv {

namespace {

// Page tabs: the bar lays out every tab again whenever one is added or
// removed, asking each tab its size, so a long score's tabs answer from
// sizes already measured for a page number of that many digits.
class Tpagetabs : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // Qt asks this for each tab at every layout, so the answer comes from cached(). The lambda
    // names QTabBar::tabSizeHint in full; an unqualified call would come back here and recurse
    // without end.
    QSize tabSizeHint(int index) const override
    {
        return cached(index, sizes_, [this](int i) { return QTabBar::tabSizeHint(i); });
    }
    QSize minimumTabSizeHint(int index) const override
    {
        return cached(index, minimumsizes_, [this](int i) { return QTabBar::minimumTabSizeHint(i); });
    }
    void changeEvent(QEvent *event) override
    {
        // Sizes measured in the old font or style no longer fit. Both tables are emptied before
        // the base class handles the change, so the layout it starts measures afresh.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            sizes_.clear();
            minimumsizes_.clear();
        }
        QTabBar::changeEvent(event);
    }

private:
    // The key is the length of the tab's text, not its number: tabs 10 to 99 share one
    // measurement, while 9 and 100 have their own. The first tab measured at a length sets the
    // size for the rest, which relies on digits of equal width and tabs without icons of differing
    // size.
    template <typename Measure> QSize cached(int index, QHash<qsizetype, QSize> &sizes, Measure measure) const
    {
        const qsizetype digits = tabText(index).size();
        const auto at = sizes.constFind(digits);
        if (at != sizes.cend()) return *at;
        const QSize size = measure(index);
        sizes.insert(digits, size);
        return size;
    }

    // Mutable because the size hints are const in Qt's interface and still have to fill the
    // tables.
    mutable QHash<qsizetype, QSize> sizes_, minimumsizes_;
};

// The empty frame's client area: the frame's colour with the front picture
// centred a little above the middle, or the small picture tiled over it all.
class Tfrontpage : public QWidget {
public:
    using QWidget::QWidget;
    QImage picture;
    bool tiled = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // This return also keeps the tiling below from dividing by the zero height and width of a
        // null image.
        if (picture.isNull()) return;
        if (tiled) {
            // The <= adds the partly visible last row and column. A height of 250 with a 100 pixel
            // picture gives rows at 0, 100 and 200.
            for (int y = 0; y <= height() / picture.height(); ++y)
                for (int x = 0; x <= width() / picture.width(); ++x)
                    p.drawImage(x * picture.width(), y * picture.height(), picture);
            return;
        }
        p.drawImage(width() / 2 - picture.width() / 2, height() / 2 - picture.height() / 2 - 25, picture);
    }
};

} // namespace

// The cast holds because buildstatusline creates frontpage_ as a Tfrontpage, so that must have run
// before this and the two methods after it.
bool TMainForm::frontpicturetiled() const { return static_cast<const Tfrontpage *>(frontpage_)->tiled; }

QImage TMainForm::frontpicture() const { return static_cast<const Tfrontpage *>(frontpage_)->picture; }

void TMainForm::setfrontpicture(const QImage &picture, bool tiled)
{
    auto *page = static_cast<Tfrontpage *>(frontpage_);
    page->picture = picture;
    page->tiled = tiled;
    page->update();
}

// Builds the central widget and creates the labels, tabs and client stack that the methods below
// use without null checks, so it has to run before them.
void TMainForm::buildstatusline()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    client_ = new QStackedWidget(central);
    frontpage_ = new Tfrontpage(client_);
    frontpage_->setObjectName(QStringLiteral("frontpage"));
    frontpage_->setAutoFillBackground(true);
    client_->addWidget(frontpage_);
    // The stretch of 1 gives the client area all the height left over by the panel, which is fixed
    // at 29 pixels.
    column->addWidget(client_, 1);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(29);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 2, 2, 2);
    StatusLine = new QWidget(Panel1);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    auto *line = new QHBoxLayout(StatusLine);
    line->setContentsMargins(0, 0, 0, 0);
    QFont bold(QStringLiteral("Arial"), 10);
    bold.setBold(true);
    LabPage = new QLabel(QStringLiteral("Page "), StatusLine);
    LabPage->setObjectName(QStringLiteral("LabPage"));
    LabPage->setFont(bold);
    LabPage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabPage->hide();
    pgControl = new Tpagetabs(StatusLine);
    pgControl->setObjectName(QStringLiteral("pgControl"));
    pgControl->setFont(QFont(QStringLiteral("Arial"), 9));
    pgControl->setExpanding(false);
    pgControl->setUsesScrollButtons(true);
    pgControl->hide();
    LabInfo = new QLabel(StatusLine);
    LabInfo->setObjectName(QStringLiteral("LabInfo"));
    LabInfo->setFont(bold);
    line->addWidget(LabPage);
    line->addWidget(pgControl);
    line->addWidget(LabInfo, 1);
    defaults = new QLabel(Panel1);
    defaults->setObjectName(QStringLiteral("defaults"));
    defaults->setFrameShape(QFrame::Panel);
    defaults->setFrameShadow(QFrame::Sunken);
    defaults->setFixedWidth(160);
    row->addWidget(StatusLine, 1);
    row->addWidget(defaults);
    column->addWidget(Panel1);
    setCentralWidget(central);

    // tabBarClicked comes from the mouse alone, so selecting a tab in code does not turn the page.
    // Clicking the tab already shown still does.
    connect(pgControl, &QTabBar::tabBarClicked, this, [this](int index) { pgControlChange(index); });
}

// These three switch together between the score window's objects and the frame's own, so a caller
// never mixes the two sources.
Tdocument &TMainForm::showndocument() const { return child_ ? child_->document() : *document_; }
Tscore &TMainForm::shownscore() const { return child_ ? child_->score() : document_->score; }
Tsession &TMainForm::shownsession() const { return child_ ? child_->session() : *session_; }

// Brings the tabs into line with the page and records it. A page of 0 or less hides the label and
// bar and removes the tabs.
void TMainForm::showpage(int32_t page)
{
    Tscore &score = shownscore();
    LabPage->setVisible(page > 0);
    pgControl->setVisible(page > 0);
    const QSignalBlocker quiet(pgControl);
    int32_t tabs = pgControl->count();
    // The last stave lies on the last page, so its page number is the page count. Staves are
    // counted from 1, hence the index stavecount.
    if (score.stavecount > 0 && score.staves[score.stavecount]) {
        score.scorepagecount = score.staves[score.stavecount]->pagen;
        if (score.scorepagecount < tabs) tabs = 0;
    }
    if (page <= 0) tabs = 0;
    // The bar grows as needed: showing page 12 with 10 tabs adds two, since the greater of the two
    // counts is used.
    rebuildpagetabs(std::max(tabs, page));
    if (page > 0) pgControl->setCurrentIndex(page - 1);
    currentpage_ = page;
    Tsession &session = shownsession();
    session.focusstave = -1;
    session.focusobject = -1;
}

// Trims surplus tabs from the end, relabels the ones kept and then appends. Labels start at the
// score's startpage: with startpage 5 the third tab reads 7.
void TMainForm::rebuildpagetabs(int32_t count)
{
    // A QSignalBlocker restores the state it found, so signals stay blocked in showpage when this
    // inner one ends.
    const QSignalBlocker quiet(pgControl);
    const Tscoreoptions &options = shownscore().scoreoptions;
    // Only the tabs that differ change.
    count = std::max(count, 0);
    while (pgControl->count() > count) pgControl->removeTab(pgControl->count() - 1);
    for (int i = 1; i <= pgControl->count(); ++i) {
        const QString text = QString::number(options.startpage + i - 1);
        // Setting a text makes the bar lay itself out again, so equal texts are passed over.
        if (pgControl->tabText(i - 1) != text) pgControl->setTabText(i - 1, text);
    }
    for (int i = pgControl->count() + 1; i <= count; ++i)
        pgControl->addTab(QString::number(options.startpage + i - 1));
}

void TMainForm::pgControlChange(int index)
{
    // A click beside the tabs arrives as index -1 and is dropped here.
    if (!child_ || index < 0 || index >= pgControl->count()) return;
    bool isnumber = false;
    int n = pgControl->tabText(index).toInt(&isnumber);
    if (!isnumber) n = 1;
    // Reverses the labelling in rebuildpagetabs: with startpage 5, the tab reading 7 gives 7 - 5 +
    // 1 = page 3.
    const uint16_t page = uint16_t(n - child_->score().scoreoptions.startpage + 1);
    child_->turnpage(page);
    child_->ScrollBox1->setFocus();
}

void TMainForm::showstatusline()
{
    const Tdocument &doc = showndocument();
    const Tscore &score = doc.score;
    const Tsession &session = shownsession();
    // When the current stave does not exist, the old text stays and the stave actions are not
    // refreshed.
    if (session.currentstave > score.stavecount || !score.staves[session.currentstave]) return;
    QFont f = LabInfo->font();
    f.setBold(true);
    // Undoes the italics that showtargetstatus leaves on the same label.
    f.setItalic(false);
    LabInfo->setFont(f);
    LabInfo->setText(toqstring(statuslinetext(doc, session, currentpage_)));
    refreshstaveactions();
}

void TMainForm::showtargetstatus(uint16_t targetstave)
{
    QFont f = LabInfo->font();
    f.setBold(true);
    f.setItalic(true);
    LabInfo->setFont(f);
    LabInfo->setText(toqstring(targetstatustext(shownscore(), targetstave)));
}

// Clearing the style sheet removes the colour or weight set by showsavingstatus or flashstatus.
// Without a score window the lyric and chord modes count as off.
void TMainForm::showtoolstatus()
{
    defaults->setStyleSheet(QString());
    const uint8_t mode = shownsession().editmode;
    const QString text =
        toqstring(toolstatustext(shownsession(), mode, child_ && child_->lyricmode, child_ && child_->chordmode));
    defaults->setText(text);
    if (child_ && mode == emtext) child_->labtoolbar->setText(text);
}

void TMainForm::showsavingstatus(bool saving)
{
    // Ending the saving state resets the style alone; the words remain until showtoolstatus writes
    // new ones.
    if (!saving) {
        defaults->setStyleSheet(QString());
        return;
    }
    defaults->setStyleSheet(QStringLiteral("QLabel { color: red; font-weight: bold; }"));
    defaults->setText(QString::fromLatin1(TMDIChild::editmodename(emsaving)));
}

void TMainForm::flashstatus(const std::string &text)
{
    defaults->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    defaults->setAlignment(Qt::AlignCenter);
    defaults->setText(toqstring(text));
}

// The alignment is reset here because showtoolstatus, which restores the text and style, leaves it
// alone.
void TMainForm::endflash()
{
    defaults->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    showtoolstatus();
}

void TMainForm::refreshstaveactions()
{
    if (child_) child_->updatenavigationactions();
}

} // namespace sv
