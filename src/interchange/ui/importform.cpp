/*
 * Takes a page of music from a scanner or a picture file, prepares it in black and white and has
 * an outside engine read it into a score file. A new picture passes through takepicture and
 * setpicture into picture_, which rotating, cropping and despeckling then replace. interpret saves
 * it to the work folder and starts the engine; enginefinished has the result converted and shows
 * the counts, and summaryok closes the window with the file ready for the caller. Two numbers
 * steer the controls: cropstate_ (-1 none, 0 ready, 1 drawing, 2 drawn) and interpretstate_ (2
 * while the engine runs).
 */
#include "interchange/ui/importform.h"

#include "interchange/scanconvert.h"
#include "documents/openscore.h"
#include "operations/speckremoval.h"
#include "operations/pictureservices.h"
#include "platform/canvas.h"
#include "platform/printer.h"
#include "print/bitmapoutput.h"
#include "print/pcxfile.h"
#include "print/picturesave.h"
#include "services/files.h"
#include "services/helprouter.h"
#include "services/messages.h"
#include "services/myini.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "services/screen.h"
#include "services/strings.h"
#include "services/terminology.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cmath>

namespace sv {

namespace {

constexpr int32_t scanhelpcontext = 60000;

const char *const lyricslanguages[] = {"Danish", "Dutch", "English", "French", "German", "Italian", "Latin", "Spanish"};

// Puts the commas in from the right, so that the places still to come do not shift: 1234567
// becomes 1234,567 and then 1,234,567. The loop stops before position 0, so 123456 gets no leading
// comma. The sign is set aside first and put back at the end.
std::string commas(long long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
    return n < 0 ? "-" + digits : digits;
}

// Both marks take ready text, so numbers must be turned into strings by the caller. Marks left
// over when the values run out stay in the text, and surplus values are ignored. Inserted values
// are not searched again, so a path with "%s" in it comes through unchanged.
std::string formatted(int number, std::initializer_list<std::string> values)
{
    // The strings' %s and %d in order.
    std::string text = loadstr(number), out;
    auto value = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd') &&
            value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ismonochrome(const QImage &image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

// A one-bit picture with black as colour 0.
QImage tomono(const QImage &image)
{
    QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    // A one-bit image may hold its two colours in either order. Pixels and colour table are
    // swapped together, so the picture looks the same while index 0 becomes the dark one.
    if (mono.colorCount() == 2 && qGray(mono.color(0)) > qGray(mono.color(1))) {
        mono.invertPixels();
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    }
    return mono;
}

} // namespace

// Makes the folder when needed and returns it with its closing slash, so callers can add a file
// name directly. An empty string means that it could not be made; callers test for that before
// they write.
std::string scanworkfolder()
{
    const std::string folder = tempfolder() + "Quenby8/";
    return QDir().mkpath(QString::fromLocal8Bit(folder.c_str())) ? folder : std::string();
}

// The picture, scaled or at its natural size, with the area being cropped
// drawn over it.
class Tcroplabel : public QLabel {
public:
    // Made without a parent: the scroll area takes the label over in setWidget. The form pointer
    // is used to read the crop state and to hand back the finished area.
    explicit Tcroplabel(TImportform *form) : QLabel(nullptr), form_(form) {}
    QRect area;
    bool dragging = false;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        // The right button sends the menu signal itself, ten pixels down and right of the pointer,
        // and returns before the cropping code.
        if (e->button() == Qt::RightButton) {
            Q_EMIT customContextMenuRequested(e->pos() + QPoint(10, 10));
            return;
        }
        // A drag begins only in crop state 1. Releasing the button moves the form to state 2, so
        // another press does not start a new area until cropping is defined again.
        if (form_->cropstate() == 1 && e->button() == Qt::LeftButton) {
            area = QRect(e->pos(), e->pos());
            dragging = true;
            update();
        }
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        if (!dragging) return;
        // Dragging up or to the left gives a rectangle with negative sides. It is kept that way
        // during the drag, so the starting corner stays fixed, and normalized for drawing and on
        // release.
        area.setBottomRight(e->pos());
        update();
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        if (!dragging) return;
        dragging = false;
        form_->setcroprectangle(area.normalized());
    }
    void paintEvent(QPaintEvent *e) override
    {
        QLabel::paintEvent(e);
        // Below state 1 an area left over from earlier stays hidden, so code that ends cropping
        // need not clear it for the frame to vanish.
        if (form_->cropstate() < 1 || area.isNull()) return;
        QPainter p(this);
        p.setPen(QPen(Qt::red, 1));
        p.drawRect(area.normalized());
    }

private:
    TImportform *form_;
};

int askscanfit(QWidget *parent, const Tscanfitquestion &q)
{
    TKitDialog d(parent);
    d.setObjectName(QStringLiteral("Layoutconfirm4"));
    d.setWindowTitle(loadstr(msgscantitle).c_str());
    d.setWindowFlags(d.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *layout = new QVBoxLayout(&d);
    auto *label1 = new QLabel(QString::fromStdString(q.text1));
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setWordWrap(true);
    label1->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    auto *label2 = new QLabel(QString::fromStdString(q.text2));
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setWordWrap(true);
    auto *ok = new QPushButton(QString::fromStdString(q.button1));
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto *other = new QPushButton(QString::fromStdString(q.button2));
    other->setObjectName(QStringLiteral("butMeDo"));
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addWidget(ok);
    layout->addWidget(other);
    // The value 1 is also QDialog::Accepted. As the default button, this one answers the Enter key
    // too.
    QObject::connect(ok, &QPushButton::clicked, &d, [&d] { d.done(1); });
    QObject::connect(other, &QPushButton::clicked, &d, [&d] { d.done(900); });
    // Escape and closing take the second button.
    return d.exec() == 1 ? 1 : 900;
}

// Turns the page's margins into a rectangle in printer dots. With a resolution of 600, a left
// margin of 0.5 and an x offset of 100, x is 300 - 100 = 200; a paper width of 8 with side margins
// of 0.5 gives 7 * 600 = 4200 dots. The offsets move the corner and leave the size alone.
QRect scanprintrectangle(const Tpagedata &page)
{
    const int32_t rx = page.xresolution, ry = page.yresolution;
    const double left = page.pagemeasure(3, 1), top = page.pagemeasure(2, 1);
    const double width = page.pagemeasure(0, 1) - page.pagemeasure(4, 1) - left;
    const double height = page.pagemeasure(1, 1) - top - page.pagemeasure(5, 1);
    // The measures run from the paper's edge; the job draws from the corner
    // of the printable area, which lies at the offsets.
    const int x = int(std::lround(left * rx)), y = int(std::lround(top * ry));
    return QRect(x - page.offsetx, y - page.offsety, int(std::lround(width * rx)), int(std::lround(height * ry)));
}

TImportform::TImportform(QWidget *parent) : TKitDialog(parent)
{
    setObjectName(QStringLiteral("Importform"));
    setWindowTitle(QStringLiteral("Scan or Import picture file"));
    // The order matters: readoptions and the two state calls below work on controls that
    // buildcontrols creates. The scanner object is made here but not asked for devices until the
    // window is first shown.
    clearomrtables(tables_);
    buildcontrols();
    readoptions();
    scanner_ = std::make_unique<TTWSCAN>();
    setpictureloaded(false);
    setinterpretstate(0);
    timer_ = new QTimer(this);
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, [this] { timertick(); });
    // The chooser captures this window as the parent of its question, so the destructor has to
    // clear it.
    scanfitchooser = [this](const Tscanfitquestion &q) { return askscanfit(this, q); };
}

TImportform::~TImportform()
{
    if (engine_) {
        // The signals are cut before the process is killed; otherwise its end would call
        // enginefinished on a window that is being destroyed. The wait is limited to two seconds,
        // so an engine that hangs cannot hold up closing for longer.
        engine_->disconnect(this);
        engine_->kill();
        engine_->waitForFinished(2000);
    }
    scanfitchooser = nullptr;
}

void TImportform::buildcontrols()
{
    auto *outer = new QVBoxLayout(this);
    // Narrower than its controls, the window hides its tool buttons.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    auto *bar = new QMenuBar(this);
    outer->setMenuBar(bar);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("panTop"));
    auto *rows = new QVBoxLayout(top);
    rows->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    auto *second = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(second);
    // Adds to the first row at the time of the call, so the order of calls is the order on the
    // screen. The buttons made after addStretch end up at its right end.
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, top);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    bbScan = button("bbScan", QStringLiteral("S&can"));
    bbScan->setToolTip(QStringLiteral("Use the scanner to obtain a picture"));
    bbLoadBitmap = button("bbLoadBitmap", QStringLiteral("&Open"));
    bbLoadBitmap->setToolTip(QStringLiteral("Open an existing BMP file"));
    bbsavebitmap = button("bbsavebitmap", QStringLiteral("Sa&ve"));
    auto tool = [&](const char *name, const QString &hint, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(top);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        row->addWidget(b);
        return b;
    };
    sbrotleft = tool("sbrotleft", QStringLiteral("Rotate Left"), QStyle::SP_ArrowLeft);
    sbRotRight = tool("sbRotRight", QStringLiteral("Rotate Right"), QStyle::SP_ArrowRight);
    sbsetCrop = tool("sbsetCrop", QStringLiteral("Define Cropping Area"), QStyle::SP_FileDialogDetailedView);
    sbCrop = tool("sbCrop", QStringLiteral("Crop"), QStyle::SP_DialogApplyButton);

    auto *options = new QGridLayout;
    auto check = [&](const char *name, const QString &caption, int r, int c) {
        auto *b = new QCheckBox(caption, top);
        b->setObjectName(QLatin1String(name));
        options->addWidget(b, r, c);
        return b;
    };
    cbWords = check("cbWords", QStringLiteral("Include &Words"), 0, 0);
    cbslurs = check("cbslurs", QStringLiteral("Include C&urves"), 1, 0);
    cbOldsymbols = check("cbOldsymbols", QStringLiteral("Old s&ymbols"), 0, 1);
    cbSymOpenHeads = check("cbSymOpenHeads", QStringLiteral("Sy&mmetric Whites"), 1, 1);
    cbaccents = check("cbaccents", QStringLiteral("&Allow accents"), 0, 2);
    cbWords->setChecked(true);
    cbslurs->setChecked(true);

    auto *lang = new QGridLayout;
    auto *langlabel = new QLabel(QStringLiteral("&Lyrics are in:"), top);
    cbLanguage = new QComboBox(top);
    cbLanguage->setObjectName(QStringLiteral("cbLanguage"));
    langlabel->setBuddy(cbLanguage);
    auto *dpilabel = new QLabel(QStringLiteral("Scan was a&t"), top);
    edDPI = new QLineEdit(QStringLiteral("300"), top);
    edDPI->setObjectName(QStringLiteral("edDPI"));
    edDPI->setMaximumWidth(60);
    dpilabel->setBuddy(edDPI);
    auto *labVexolMsg = new QLabel(QStringLiteral("&DPI"), top);
    labVexolMsg->setObjectName(QStringLiteral("labVexolMsg"));
    labVexolMsg->setBuddy(edDPI);
    lang->addWidget(langlabel, 0, 0);
    lang->addWidget(cbLanguage, 0, 1, 1, 2);
    lang->addWidget(dpilabel, 1, 0);
    lang->addWidget(edDPI, 1, 1);
    lang->addWidget(labVexolMsg, 1, 2);

    auto *interpretpanel = new QWidget(top);
    interpretpanel->setObjectName(QStringLiteral("panInterpret"));
    auto *ip = new QVBoxLayout(interpretpanel);
    ip->setContentsMargins(0, 0, 0, 0);
    bbInterpret = new QPushButton(QStringLiteral("Int&erpret"), interpretpanel);
    bbInterpret->setObjectName(QStringLiteral("bbInterpret"));
    Gauge1 = new QProgressBar(interpretpanel);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setRange(0, 100);
    Gauge1->hide();
    ip->addWidget(bbInterpret);
    ip->addWidget(Gauge1);
    row->addWidget(interpretpanel);
    row->addStretch(1);
    second->addLayout(options);
    second->addSpacing(20);
    second->addLayout(lang);
    second->addStretch(1);
    bbHelp = button("bbHelp", QStringLiteral("Explain"));
    bbabort = button("bbabort", QStringLiteral("Abort Interpret"));
    bbabort->setEnabled(false);
    exitbtn1 = button("exitbtn1", QStringLiteral("E&xit && Return"));
    outer->addWidget(top);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ImPage = new Tcroplabel(this);
    ImPage->setObjectName(QStringLiteral("ImPage"));
    ImPage->setContextMenuPolicy(Qt::CustomContextMenu);
    ImPage->hide();
    // The scroll area owns the label from here on. It is not set to resize its widget, so the
    // label keeps the size showpicture gives it, which crop uses to convert coordinates.
    ScrollBox1->setWidget(ImPage);
    outer->addWidget(ScrollBox1, 1);
    labNoBMP = new QLabel(QStringLiteral("Select 'Scan' or 'Open' to load a bitmap file."), ScrollBox1);
    labNoBMP->setObjectName(QStringLiteral("labNoBMP"));
    labNoBMP->setStyleSheet(QStringLiteral("color: black"));
    labNoBMP->adjustSize();

    Paninfo = new QFrame(this);
    Paninfo->setObjectName(QStringLiteral("Paninfo"));
    static_cast<QFrame *>(Paninfo)->setFrameShape(QFrame::Panel);
    Paninfo->setAutoFillBackground(true);
    auto *info = new QGridLayout(Paninfo);
    info->addWidget(new QLabel(QStringLiteral("<b>Summary</b>"), Paninfo), 0, 0, 1, 2, Qt::AlignHCenter);
    // showcounts fills these boxes by position, so this order must stay the same as the order of
    // its values. The names also make up the object names, such as "edStaves".
    const char *names[9] = {"Systems", "Staves", "Bars", "Notes", "Curves", "Clefs", "Keysigs", "Words", "Timesigs"};
    for (int i = 0; i < 9; ++i) {
        info->addWidget(new QLabel(QLatin1String(names[i]), Paninfo), i + 1, 0);
        summaryboxes[size_t(i)] = new QLineEdit(QStringLiteral("0"), Paninfo);
        summaryboxes[size_t(i)]->setObjectName(QLatin1String("ed") + QLatin1String(names[i]));
        summaryboxes[size_t(i)]->setReadOnly(true);
        info->addWidget(summaryboxes[size_t(i)], i + 1, 1);
    }
    bbOK = new QPushButton(QStringLiteral("O&K"), Paninfo);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    BitBtn2 = new QPushButton(QStringLiteral("C&ancel"), Paninfo);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    info->addWidget(bbOK, 10, 0);
    info->addWidget(BitBtn2, 10, 1);
    Paninfo->adjustSize();
    Paninfo->hide();

    buildmenus(bar);

    connect(bbScan, &QPushButton::clicked, this, [this] { scan(); });
    auto open = [this] {
        const QString name = QFileDialog::getOpenFileName(
            this, QString(), QString::fromLocal8Bit(userfolderpath(3).c_str()),
            QStringLiteral("Pictures (*.bmp *.BMP *.pcx *.PCX *.gif *.GIF);;All files (*)"));
        if (!name.isEmpty()) loadpicture(name.toLocal8Bit().toStdString());
    };
    auto save = [this] {
        QString filter;
        QString name = QFileDialog::getSaveFileName(
            this, QString(), QString::fromLocal8Bit(userfolderpath(3).c_str()),
            QStringLiteral("Windows bitmap BMP (*.BMP);;PCX picture (*.PCX);;Compuserve GIF format (*.gif)"), &filter);
        if (name.isEmpty()) return;
        // The format comes from the filter chosen in the dialog: 1 for BMP, 2 for PCX, 3 for GIF,
        // the numbers savepicture takes. An extension typed by the user is kept as it is and does
        // not change the format.
        const int index = filter.contains(QLatin1String("PCX")) ? 2 : filter.contains(QLatin1String("GIF")) ? 3 : 1;
        // A bare name takes the chosen format's extension, as the filter shows it.
        if (QFileInfo(name).suffix().isEmpty())
            name += QStringList{QStringLiteral(".BMP"), QStringLiteral(".PCX"), QStringLiteral(".gif")}[index - 1];
        savepicture(name.toLocal8Bit().toStdString(), index);
    };
    connect(bbLoadBitmap, &QPushButton::clicked, this, open);
    connect(bbsavebitmap, &QPushButton::clicked, this, save);
    connect(sbrotleft, &QToolButton::clicked, this, [this] { rotate(true); });
    connect(sbRotRight, &QToolButton::clicked, this, [this] { rotate(false); });
    connect(sbsetCrop, &QToolButton::clicked, this, [this] { definecroparea(); });
    connect(sbCrop, &QToolButton::clicked, this, [this] { crop(); });
    connect(bbInterpret, &QPushButton::clicked, this, [this] { interpret(); });
    // Killing is enough: the finished signal that follows runs enginefinished, which puts the
    // controls back and reports the run as failed.
    connect(bbabort, &QPushButton::clicked, this, [this] {
        if (engine_) engine_->kill();
    });
    connect(exitbtn1, &QPushButton::clicked, this, [this] { done(resultexit); });
    connect(bbHelp, &QPushButton::clicked, this, [this] {
        if (isonprimarymonitor()) QWhatsThis::enterWhatsThisMode();
    });
    connect(bbOK, &QPushButton::clicked, this, [this] { summaryok(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { summarycancel(); });
    // textEdited comes from typing, not from setText, so putting in "?" does not call this handler
    // again. An empty field is allowed while typing; dpi() takes both the "?" and the empty field
    // as 300.
    connect(edDPI, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool ok = false;
        text.toInt(&ok);
        if (!text.isEmpty() && !ok) edDPI->setText(QStringLiteral("?"));
    });
    // The check boxes and menu items below mirror each other. This makes no endless loop, because
    // setChecked sends toggled only when the state really changes. Words also switch the accent
    // and language fields, which have a meaning only for lyrics.
    connect(cbWords, &QCheckBox::toggled, this, [this](bool on) {
        miWords->setChecked(on);
        cbaccents->setEnabled(on);
        cbLanguage->setEnabled(on);
    });
    connect(cbslurs, &QCheckBox::toggled, this, [this](bool on) { miCurves->setChecked(on); });
    connect(cbOldsymbols, &QCheckBox::toggled, this, [this](bool on) { miOldsymbols->setChecked(on); });
    connect(cbSymOpenHeads, &QCheckBox::toggled, this, [this](bool on) { miSymmetric->setChecked(on); });
    connect(cbaccents, &QCheckBox::toggled, this, [this](bool on) { miAccents->setChecked(on); });
    // Choosing a language other than English or Latin ticks accents for the user. Going back to
    // one of these two leaves the tick as it is.
    connect(cbLanguage, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        if (name != QLatin1String("English") && name != QLatin1String("Latin")) cbaccents->setChecked(true);
    });
    connect(ImPage, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Built anew at each opening, so the caption for the view and the state of Interpret are
        // those of the moment.
        QMenu menu(this);
        menu.addAction(QStringLiteral("Rotate Left"), this, [this] { rotate(true); });
        menu.addAction(QStringLiteral("Rotate Right"), this, [this] { rotate(false); });
        menu.addAction(popShowscaled->text(), this, [this] { showscaled(!scaled_); });
        menu.addAction(QStringLiteral("&Image information"), this, [this] { imageinformation(); });
        menu.addAction(popMonochrome);
        menu.addAction(QStringLiteral("Interpret"), this, [this] { interpret(); })->setEnabled(bbInterpret->isEnabled());
        menu.exec(ImPage->mapToGlobal(at));
    });
}

void TImportform::buildmenus(QMenuBar *bar)
{
    auto item = [this](QMenu *menu, const QString &caption, auto handler) {
        return menu->addAction(caption, this, handler);
    };
    // The starting ticks are given here because the handlers that copy a check box to its menu
    // item are connected later. They have to agree with the check boxes' own starting states.
    auto ticked = [](QAction *a, bool on) {
        a->setCheckable(true);
        a->setChecked(on);
        return a;
    };
    // Goes through the button's click, which does nothing on a disabled button. The menu's Save
    // thus obeys the same condition as the button, without a test of its own.
    auto open = [this] { bbLoadBitmap->click(); };
    auto save = [this] { bbsavebitmap->click(); };
    auto print = [this] { printpicture(); };
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    item(file, QStringLiteral("Open Bitmap"), open);
    item(file, QStringLiteral("&Save Bitmap"), save);
    item(file, QStringLiteral("&Print Bitmap"), print);
    item(file, QStringLiteral("E&xit"), [this] { done(resultexit); });

    QMenu *scanmenu = bar->addMenu(QStringLiteral("&Scan"));
    miSelectsource = item(scanmenu, QStringLiteral("Select Source"), [this] {
        std::vector<std::string> list = scanner_->sources();
        if (list.empty()) return;
        QStringList names;
        // An entry may carry more text after a tab. The menu shows the whole entry with the tab as
        // two blanks, while selectsource gets just the part before it. Each action keeps its own
        // copy of the entry, and an empty list opens no menu.
        for (const std::string &s : list) names << QString::fromStdString(s).replace('\t', QLatin1String("  "));
        QMenu choose(this);
        for (int i = 0; i < names.size(); ++i)
            choose.addAction(names[i], this, [this, name = list[size_t(i)]] {
                scanner_->selectsource(name.substr(0, name.find('\t')));
            });
        choose.exec(QCursor::pos());
    });
    miAcquire = item(scanmenu, QStringLiteral("Acquire"), [this] { scan(); });

    QMenu *pic = bar->addMenu(QStringLiteral("&Picture"));
    item(pic, QStringLiteral("Open"), open);
    item(pic, QStringLiteral("Save"), save);
    item(pic, QStringLiteral("Print"), print);
    miShowscaled = ticked(item(pic, QStringLiteral("&Show scaled"), [this] { showscaled(!scaled_); }), true);
    popShowscaled = new QAction(QStringLiteral("&Show close up"), this);
    popMonochrome = new QAction(QStringLiteral("Convert to monochrome"), this);
    popMonochrome->setVisible(false);
    connect(popMonochrome, &QAction::triggered, this, [this] { converttomonochrome(); });
    miDespeckle = item(pic, QStringLiteral("Despeckle"), [this] { despeckle(); });
    miClear = item(pic, QStringLiteral("&Clear"), [this] { clearpicture(); });
    miRotleft = item(pic, QStringLiteral("Rotate Left"), [this] { rotate(true); });
    miRotright = item(pic, QStringLiteral("Rotate Right"), [this] { rotate(false); });
    miSetcrop = item(pic, QStringLiteral("Define Cropping area"), [this] { definecroparea(); });
    miCrop = item(pic, QStringLiteral("Crop"), [this] { crop(); });
    miAbandon = item(pic, QStringLiteral("&Abandon crop"), [this] { abandoncrop(); });

    QMenu *opts = bar->addMenu(QStringLiteral("Optio&ns"));
    // A checkable action has changed its own tick before its handler runs, so the handler can copy
    // the new state to the check box. The old symbols and symmetric heads items flip the check box
    // instead, which then sets the tick through its own handler; both ways end with the two in
    // step.
    miWords = ticked(item(opts, QStringLiteral("Include &Words"), [this] { cbWords->setChecked(miWords->isChecked()); }),
                     true);
    miAccents = ticked(item(opts, QStringLiteral("&Allow accents"),
                            [this] { cbaccents->setChecked(miAccents->isChecked()); }),
                       false);
    miOldsymbols = ticked(item(opts, QStringLiteral("Old style music s&ymbols"),
                               [this] { cbOldsymbols->setChecked(!cbOldsymbols->isChecked()); }),
                          false);
    miSymmetric = ticked(item(opts, QStringLiteral("Sy&mmetric open heads"),
                              [this] { cbSymOpenHeads->setChecked(!cbSymOpenHeads->isChecked()); }),
                         false);
    miCurves = ticked(item(opts, QStringLiteral("Include C&urves"), [this] { cbslurs->setChecked(miCurves->isChecked()); }),
                      true);
    // Turning grace notes on also turns thin beams on; turning them off leaves thin beams alone.
    // This answers a click, as setChecked from code does not send the action's triggered signal.
    miGrace = ticked(item(opts, QStringLiteral("&Grace notes"), [this] {
                         if (miGrace->isChecked()) miThinbeams->setChecked(true);
                     }),
                     true);
    // There is no check box to keep in step, so the handler is empty: interpret reads the tick
    // itself.
    miThinbeams = ticked(item(opts, QStringLiteral("Th&in Beams"), [] {}), true);

    QMenu *interp = bar->addMenu(QStringLiteral("&Interpret"));
    miDoit = item(interp, QStringLiteral("&Do it!"), [this] { interpret(); });
    item(interp, QStringLiteral("&Re-interpret last run"), [this] { reinterpretlastrun(); });

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    QAction *index = item(help, QStringLiteral("Index"), [] { helpcommand(helpcontext, scanhelpcontext); });
    index->setShortcut(QKeySequence(Qt::Key_F1));
}

void TImportform::readoptions()
{
    edDPI->setText(QString::fromStdString(readsettingstring("Scanner", "Resolution", "300")));
    scaled_ = readsettingbool("Scanner", "Showscaled", true);
    miShowscaled->setChecked(scaled_);
    cbOldsymbols->setChecked(readsettingbool("Scanner", "Oldesymbols", false));
    // Setting the ticks from code does not run the menu handlers, so a stored choice of grace
    // notes without thin beams comes back as it was saved.
    miGrace->setChecked(readsettingbool("Scanner", "Gracenotes", true));
    miThinbeams->setChecked(readsettingbool("Scanner", "Thinbeams", true));
    cbSymOpenHeads->setChecked(readsettingbool("Scanner", "ellipseheads", false));
    cbaccents->setChecked(readsettingbool("Scanner", "Accents", false));
    // The languages the engine has word lists for, when it says; all of
    // them otherwise.
    const QString engine = QString::fromStdString(enginepath());
    const QDir langs(QFileInfo(engine).absolutePath() + QStringLiteral("/langs"));
    // Without this, the first language added would become current and send its signal. "Danish"
    // would then tick accents, over the setting just read above. The blocker lasts to the end of
    // the method, so choosing the language below is silent too.
    const QSignalBlocker quiet(cbLanguage);
    for (const char *name : lyricslanguages)
        if (!langs.exists() || langs.exists(QLatin1String(name))) cbLanguage->addItem(QLatin1String(name));
    const int english = cbLanguage->findText(QStringLiteral("English"));
    // English is chosen by name, because its place depends on which languages were added. If it is
    // not in the list, the first entry is taken.
    cbLanguage->setCurrentIndex(english >= 0 ? english : 0);
}

std::string TImportform::enginepath() const
{
    return readsettingstring("Scanner", "Engine", "");
}

// Gives a usable resolution whatever the field holds: empty text, "?", zero and negative numbers
// count as 300. The field itself is not corrected.
int TImportform::dpi() const
{
    bool ok = false;
    const int value = edDPI->text().toInt(&ok);
    return ok && value > 0 ? value : 300;
}

QSize TImportform::shownsize() const
{
    return ImPage->size();
}

// The enabled state of the save button is the record of whether a picture is present; there is no
// separate flag. Enabling or disabling that button elsewhere would therefore change what the whole
// window believes. Qt also reports a button as disabled while its parent is.
bool TImportform::pictureloaded() const
{
    return bbsavebitmap->isEnabled();
}

// Switches the controls without touching picture_, which the caller must already have set. The
// save button comes first because updatepicturecommands, at the end, reads the state back through
// pictureloaded.
void TImportform::setpictureloaded(bool on)
{
    bbsavebitmap->setEnabled(on);
    ImPage->setVisible(on);
    for (QAction *a : {miRotleft, miRotright, miDoit, miClear}) a->setEnabled(on);
    setinterpretenabled(on);
    if (!on) cropstate_ = -1;
    updatepicturecommands();
}

void TImportform::setinterpretenabled(bool on)
{
    bbInterpret->setEnabled(on);
    miDoit->setEnabled(on);
    miDespeckle->setEnabled(on);
}

// State 1 is set when a picture is being fetched or the summary was cancelled, 2 when the engine
// starts and 3 when it has ended. In 1 and 3 the interpret commands come back, provided a picture
// is loaded; in 2 showinterpretbusy turns them off.
void TImportform::setinterpretstate(int s)
{
    interpretstate_ = s;
    showinterpretbusy(s == 2);
    if (s == 1 || s == 3) setinterpretenabled(pictureloaded());
}

void TImportform::showinterpretbusy(bool busy)
{
    Gauge1->setVisible(busy);
    bbabort->setEnabled(busy);
    // The commands are just turned off here. When the work ends they are not turned on again at
    // this point, since that depends on a picture being loaded, which setinterpretstate checks.
    if (busy) {
        bbInterpret->setEnabled(false);
        miDoit->setEnabled(false);
        miDespeckle->setEnabled(false);
    }
}

// Brings the crop controls into line with cropstate_: an area can be defined in state 0, and cut
// out or abandoned in state 2. State 1, while the user draws, shows the cross cursor and offers
// none of the three. Code that changes cropstate_ must come through here, directly or by
// showpicture, for the controls to follow.
void TImportform::updatepicturecommands()
{
    const bool shown = pictureloaded();
    for (QWidget *w : std::initializer_list<QWidget *>{sbrotleft, sbRotRight}) w->setEnabled(shown);
    miRotleft->setEnabled(shown);
    miRotright->setEnabled(shown);
    if (!shown) cropstate_ = -1;
    sbsetCrop->setEnabled(cropstate_ == 0);
    miSetcrop->setEnabled(cropstate_ == 0);
    sbCrop->setEnabled(cropstate_ == 2);
    miCrop->setEnabled(cropstate_ == 2);
    miAbandon->setEnabled(cropstate_ == 2);
    ImPage->setCursor(cropstate_ == 1 ? Qt::CrossCursor : Qt::ArrowCursor);
    // The engine's own options need an engine that reads them.
    const bool v2 = !enginepath().empty();
    cbOldsymbols->setEnabled(v2);
    cbSymOpenHeads->setEnabled(v2);
    cbaccents->setEnabled(v2 && cbWords->isChecked());
}

void TImportform::showpicture()
{
    if (!pictureloaded()) return;
    ImPage->show();
    const QSize client = ScrollBox1->viewport()->size();
    QPixmap pixmap = QPixmap::fromImage(picture_);
    if (scaled_ && !picture_.isNull()) {
        // The smaller ratio wins, so the whole page fits, and 95% of it leaves a rim. A picture of
        // 2400 by 3000 in a view of 800 by 600 has ratios of about 0.32 and 0.19, so it is shown
        // at about 456 by 570. A small picture is enlarged by the same rule.
        const double factor = std::min(client.height() / double(picture_.height()) * 0.95,
                                       client.width() / double(picture_.width()) * 0.95);
        const QSize size(int(picture_.width() * factor), int(picture_.height() * factor));
        ScrollBox1->setWidgetResizable(false);
        // A very flat or narrow view could round a side down to 0, and scaling to that would give
        // an empty pixmap; both sides are therefore kept at 1 or more.
        ImPage->setPixmap(pixmap.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        ImPage->resize(size.expandedTo(QSize(1, 1)));
    } else {
        ImPage->setPixmap(pixmap);
        ImPage->resize(picture_.size());
    }
    updatepicturecommands();
}

void TImportform::showscaled(bool scaled)
{
    scaled_ = scaled;
    miShowscaled->setChecked(scaled);
    // The context menu's caption names the view that a click would change to, so it is the
    // opposite of the present one.
    popShowscaled->setText(scaled ? QStringLiteral("&Show close up") : QStringLiteral("&Show scaled"));
    if (!picture_.isNull() && picture_.width() * picture_.height() > 0) showpicture();
}

void TImportform::setpicture(const QImage &image)
{
    picture_ = image;
    setpictureloaded(!picture_.isNull() && picture_.width() * picture_.height() > 0);
    labNoBMP->setVisible(!pictureloaded());
    // Set after setpictureloaded and before showpicture: the latter updates the crop commands from
    // this value, so a new picture can be cropped at once and any earlier crop is forgotten.
    cropstate_ = pictureloaded() ? 0 : -1;
    showpicture();
}

// Warns about a grey or colour picture and makes it black and white.
void TImportform::takepicture(const QImage &image, const char *)
{
    QImage taken = image;
    if (!ismonochrome(taken)) {
        showmessagebox(loadstr(msgimportheading), formatted(msgnotmono, {termcolour()}), mtwarning, mbok);
        // The threshold is worked out from this same grey picture, so light and dark scans are
        // each cut at their own level. tomono then makes the result one-bit with index 0 as the
        // dark colour.
        QImage grey = taken.convertToFormat(QImage::Format_Grayscale8);
        thresholdbitmap(grey, monochromethreshold(grey));
        taken = tomono(grey);
    } else {
        // A picture that is already one-bit still goes through tomono, because its two colours may
        // be stored the other way round.
        taken = tomono(taken);
    }
    setpicture(taken);
}

std::function<bool(QWidget *)> TImportform::printchooser;

void TImportform::printpicture()
{
    if (!bbsavebitmap->isEnabled()) {
        showmessagebox("", loadstr(msgnoprint), mterror, mbok);
        return;
    }
    if (!(printchooser ? printchooser(this) : platform::runprintdialog(this))) return;
    // The dialog may have changed the printer or the paper. The page data must be renewed before
    // the rectangle is worked out from it, or the picture would be placed by the old margins and
    // resolution.
    pagedata.refreshfromprinter();
    const QRect r = scanprintrectangle(pagedata);
    if (!platform::startprintjob(windowTitle().toStdString())) return;
    printbitmap(Bitmap(picture_, true), r.x(), r.y(), r.width(), r.height());
    platform::endprintjob();
}

// One-bit pictures are left as they are and pictures of 8 bits per pixel are converted by the
// steps takepicture uses. Other depths are refused with a message and stay unchanged.
void TImportform::converttomonochrome()
{
    const int depth = picture_.depth();
    if (depth == 1) return;
    if (depth != 8) {
        showmessagebox("Bitmap handling", loadstr(msgnomonochrome), mterror, mbok);
        return;
    }
    QImage grey = picture_.convertToFormat(QImage::Format_Grayscale8);
    thresholdbitmap(grey, monochromethreshold(grey));
    picture_ = tomono(grey);
    showpicture();
}

void TImportform::scan()
{
    const std::string folder = scanworkfolder();
    if (folder.empty()) {
        showmessagebox(loadstr(msgscanheading), loadstr(msgnoscanfolder), mterror, mbok);
        return;
    }
    Paninfo->hide();
    bitmappath = folder + "Scanned.bmp";
    // Set before the scan, so that the gauge and the abort button of an earlier run are gone while
    // the scanner works.
    setinterpretstate(1);
    scanner_->setpalettetype(twpixelline);
    scanner_->setresolution(300);
    // Override cursors are stacked by Qt, so this call needs its matching restore. The restore
    // follows directly after the scan, ahead of the test for failure, so both outcomes get the
    // normal cursor back.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QImage image = scanner_->acquire();
    QApplication::restoreOverrideCursor();
    if (scanner_->error != 0 || image.isNull()) {
        ImPage->hide();
        showmessagebox(loadstr(msgimportheading), loadstr(msgscanfailure), mterror, mbok);
        outputname = "Scanned.svq";
        return;
    }
    takepicture(image, "");
    // Saved after takepicture, so the file holds the black and white picture and not the raw scan.
    picture_.save(QString::fromLocal8Bit(bitmappath.c_str()), "BMP");
    // Just a warning: a picture with a side of 10 pixels or less is still kept and shown.
    if (picture_.width() <= 10 || picture_.height() <= 10)
        showmessagebox(loadstr(msgimportheading),
                       formatted(msgtoosmall, {std::to_string(picture_.width()), std::to_string(picture_.height())}),
                       mterror, mbok);
    // Only the base name matters later: readresult puts the user's folder before it and its own
    // extension after it, so this gives "Scanned.SVQ".
    outputname = "Scanned.svq";
}

bool TImportform::loadpicture(const std::string &path)
{
    QImageReader reader(QString::fromLocal8Bit(path.c_str()));
    QImage image = reader.read();
    // An unreadable file ends here, before anything is changed, so the earlier picture, its path
    // and the folder all stay in use.
    if (image.isNull()) {
        showmessagebox(loadstr(msgimportheading), loadstr(msgnopicture) + path, mterror, mbok);
        return false;
    }
    bitmappath = path;
    scandirectory = QFileInfo(QString::fromLocal8Bit(path.c_str())).absolutePath().toLocal8Bit().toStdString();
    setinterpretstate(1);
    takepicture(image, "");
    return true;
}

void TImportform::savepicture(const std::string &path, int filterindex)
{
    showinfomessage(path);
    try {
        if (filterindex == 2) {
            savepcxfile(path, picture_, 1);
        } else if (filterindex == 3) {
            Bitmap bitmap(picture_, true);
            // The GIF and BMP writers report failure by a false result. It is turned into the
            // exception that the handler below catches, so a failed save is reported in one place
            // and leaves scandirectory as it was.
            if (!savegiffile(path, bitmap, true)) throw Einouterror(path);
        } else if (!picture_.save(QString::fromLocal8Bit(path.c_str()), "BMP")) {
            throw Einouterror(path);
        }
    } catch (const Einouterror &e) {
        showmessagebox("Graphics file save", e.what(), mterror, mbok);
        return;
    }
    showmessagebox("Graphics file save", formatted(msgsaved, {path, filesizetext(path)}), mtinformation, mbok);
    scandirectory = QFileInfo(QString::fromLocal8Bit(path.c_str())).absolutePath().toLocal8Bit().toStdString();
}

void TImportform::rotate(bool left)
{
    // The loop below copies colour indexes into a one-bit image, so the picture must be one-bit as
    // well.
    if (!ismonochrome(picture_)) {
        showmessagebox(left ? "Bitmap handing" : "Bitmap handling", loadstr(msgrotatemono), mtwarning, mbok);
        return;
    }
    if (scanworkfolder().empty()) {
        showmessagebox(loadstr(msgimportheading), loadstr(msgnoscanfolder), mterror, mbok);
        return;
    }
    // The turned picture keeps whole bytes: both sides cut to eights.
    const int w = picture_.height() / 8 * 8, h = picture_.width() / 8 * 8;
    // A picture 805 wide and 1003 high turns into one 1000 wide and 800 high, losing up to seven
    // rows and columns at the edges. If either side is under 8 the result would be empty, and the
    // picture is left as it is.
    if (w <= 0 || h <= 0) return;
    QImage turned(w, h, QImage::Format_Mono);
    turned.setColorTable(picture_.colorTable());
    turned.fill(1);
    for (int r = 0; r < std::min(picture_.height(), w); ++r)
        for (int c = 0; c < std::min(picture_.width(), h); ++c) {
            // To the left, the pixel at column c and row r goes to column r and row h - 1 - c, so
            // the top right corner becomes the top left. To the right it goes to column w - 1 - r
            // and row c, so the top left corner becomes the top right.
            const int nr = left ? h - 1 - c : c;
            const int nc = left ? r : w - 1 - r;
            turned.setPixel(nc, nr, uint(picture_.pixelIndex(c, r)));
        }
    picture_ = turned;
    picture_.save(QString::fromLocal8Bit((scanworkfolder() + (left ? "Scanned.bmp" : "OMRin.BMP")).c_str()), "BMP");
    Gauge1->hide();
    // An area drawn before the turn no longer fits the picture. State 0 hides it, and
    // definecroparea clears it before the next one is drawn.
    cropstate_ = 0;
    showpicture();
}

// Runs the removal twice. The first pass has no output picture and just counts, to give the
// question its number; the second writes the result to a copy. picture_ is replaced at the very
// end, so an answer of No leaves it as it was, while answers other than mrno go ahead.
void TImportform::despeckle()
{
    const QImage mono = tomono(picture_);
    const int n = despecklepicture(mono, despecklelevel, nullptr);
    const std::string question = loadstr(msgdespecklequestion) + "\n\n" + loadstr(msgdespeckleturn) + commas(n) +
                                 loadstr(msgdespecklewhite) + "\n\nDo you wish to continue?";
    if (showtextonce(msgdespecklequestion, question, everylevel, true, 0, true) == mrno) return;
    QImage out = mono;
    const int done = despecklepicture(mono, despecklelevel, &out);
    showmessagebox("Despecking scanned image", commas(done) + loadstr(msgspecks), mtinformation, mbok);
    picture_ = out;
    showpicture();
}

void TImportform::definecroparea()
{
    // The area is drawn on the scaled view, where the whole page can be seen. The user's own
    // choice of view is remembered here, so that crop can go back to it.
    scaledbeforecrop_ = scaled_;
    if (!scaled_) showscaled(true);
    ImPage->area = QRect();
    cropstate_ = 1;
    updatepicturecommands();
}

// Takes the area in pixels of the shown label, not of the picture; crop does the conversion. The
// label's area is set as well, so a rectangle given from code is framed just like one drawn with
// the mouse.
void TImportform::setcroprectangle(const QRect &shown)
{
    croprect_ = shown;
    ImPage->area = shown;
    cropstate_ = 2;
    updatepicturecommands();
}

bool TImportform::crop()
{
    const QRect r = croprect_.normalized();
    // The limit applies to the shown area, so each side must cover at least 20 pixels of the
    // label, whatever the scale. A refusal leaves state 2 in place: the frame stays and can still
    // be abandoned.
    if (r.width() <= 19) {
        showmessagebox("Bitmap handling", loadstr(msgcropsmall), mterror, mbok);
        return false;
    }
    if (scanworkfolder().empty()) {
        showmessagebox("", loadstr(msgnoscanfolder), mterror, mbok);
        return false;
    }
    if (r.height() <= 19) {
        showmessagebox("Bitmap handling", loadstr(msgcropsmall), mterror, mbok);
        return false;
    }
    const QSize shown = ImPage->size();
    // The label has the size of the shown pixmap, so these ratios lead from screen to picture. In
    // the close-up view both are 1; for a picture 2400 wide shown at 456, fx is about 5.26.
    const double fx = picture_.width() / double(std::max(1, shown.width()));
    const double fy = picture_.height() / double(std::max(1, shown.height()));
    // QRect::right() is the last column inside, hence the + 1 to get the outer edge before scaling
    // and the - 1 when the rectangle is built. With fx at 2400 / 456, shown columns 100 to 199
    // become the edges 526 and 1053, so picture columns 526 to 1052 are copied.
    const int left = int(std::lround(fx * r.left())), right = int(std::lround(fx * (r.right() + 1)));
    const int top = int(std::lround(fy * r.top())), bottom = int(std::lround(fy * (r.bottom() + 1)));
    picture_ = picture_.copy(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    picture_.save(QString::fromLocal8Bit((scanworkfolder() + "OMRin.BMP").c_str()), "BMP");
    ImPage->area = QRect();
    cropstate_ = 0;
    // showscaled draws the picture itself, so the other branch is needed just when the view does
    // not change.
    if (!scaledbeforecrop_) showscaled(false);
    else showpicture();
    return true;
}

void TImportform::abandoncrop()
{
    ImPage->area = QRect();
    cropstate_ = 0;
    showpicture();
}

void TImportform::imageinformation()
{
    const int d = dpi();
    std::string colourword = termcolour();
    colourword[0] = 'C';
    char size[160];
    // The size on paper follows from the DPI field, not from the picture file. At 300 DPI, 2550
    // pixels are shown as 8.5" or, times 25.4, as 216mm.
    if (unitsoption == 0)
        std::snprintf(size, sizeof size, "%.1f\" x %.1f\"", picture_.width() / double(d), picture_.height() / double(d));
    else
        std::snprintf(size, sizeof size, "%.0fmm x %.0fmm", picture_.width() / double(d) * 25.4,
                      picture_.height() / double(d) * 25.4);
    showmessagebox("Bitmap information",
                   formatted(msgimageinfo, {bitmappath, std::to_string(picture_.width()),
                                            std::to_string(picture_.height()), size, std::to_string(d), colourword,
                                            colourdepthname(picture_.depth(), language == 1 ? 0 : 1)}),
                   mtinformation, mbok);
}

void TImportform::clearpicture()
{
    // Emptied before the controls are switched, since they are drawn from it. The tables are
    // cleared too, so the summary boxes go back to 0 and do not show the counts of a picture that
    // is gone.
    picture_ = QImage();
    ImPage->setPixmap(QPixmap());
    cropstate_ = -1;
    setpictureloaded(false);
    labNoBMP->show();
    clearomrtables(tables_);
    showcounts();
}

// Checks the engine and the picture, writes the input file and starts the engine without waiting
// for it. The window stays usable meanwhile; progress arrives in the output handler and the end in
// enginefinished.
void TImportform::interpret()
{
    const std::string engine = enginepath();
    const QFileInfo program(QString::fromLocal8Bit(engine.c_str()));
    if (engine.empty() || !program.isFile() || !program.isExecutable()) {
        showmessagebox(loadstr(msgscanheading), loadstr(msgnoengine), mtinformation, mbok);
        return;
    }
    const std::string folder = scanworkfolder();
    if (folder.empty() || !pictureloaded()) {
        showmessagebox(loadstr(msgscanheading), loadstr(msgnoscanfolder), mterror, mbok);
        return;
    }
    const QString input = QString::fromLocal8Bit((folder + "OMRin.BMP").c_str());
    picture_.save(input, "BMP");
    // The result of an earlier run is removed first. Otherwise a run that ends normally without
    // writing one would be taken to have produced the old reading.
    QFile::remove(QString::fromLocal8Bit((folder + "OMRout.mro").c_str()));
    engine_ = new QProcess(this);
    engine_->setProgram(program.absoluteFilePath());
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // The arguments go to the program as a list, without a shell, so folders with blanks need no
    // quotes. The resolution comes from dpi(), which makes sure that it is a positive number.
    engine_->setArguments({input, QString::fromLocal8Bit(folder.c_str()),
                           QStringLiteral("--resolution=%1").arg(dpi()),
                           QStringLiteral("--language=%1").arg(cbLanguage->currentText()),
                           QStringLiteral("--words=") + flag(cbWords->isChecked()),
                           QStringLiteral("--curves=") + flag(cbslurs->isChecked()),
                           QStringLiteral("--oldsymbols=") + flag(cbOldsymbols->isChecked()),
                           QStringLiteral("--symmetricheads=") + flag(cbSymOpenHeads->isChecked()),
                           QStringLiteral("--gracenotes=") + flag(miGrace->isChecked()),
                           QStringLiteral("--thinbeams=") + flag(miThinbeams->isChecked()),
                           QStringLiteral("--accents=") + flag(cbaccents->isChecked())});
    // A line holding only a number from 0 to 100 is the engine's progress.
    connect(engine_, &QProcess::readyReadStandardOutput, this, [this] {
        // A line that has arrived only in part stays in the buffer until the rest comes, so "4"
        // and "0" sent separately are read as 40. Other text fails the conversion and is dropped.
        while (engine_ && engine_->canReadLine()) {
            bool ok = false;
            const int v = QString::fromLocal8Bit(engine_->readLine()).trimmed().toInt(&ok);
            if (ok && v >= 0 && v <= 100) setprogresstarget(v);
        }
    });
    connect(engine_, &QProcess::finished, this, &TImportform::enginefinished);
    // A process that cannot be started sends no finished signal, so the end has to be reported by
    // hand. Other errors are left alone: after a crash, finished comes as well.
    connect(engine_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) enginefinished(-1, QProcess::CrashExit);
    });
    // Set before the start, because a failed start can report its error from within start() and
    // lead to state 3. Set afterwards, state 2 would leave the window busy with no engine. For the
    // same reason engine_ is not used after that call.
    setinterpretstate(2);
    Gauge1->setValue(0);
    engine_->start();
}

void TImportform::enginefinished(int code, QProcess::ExitStatus status)
{
    // A second report of the same end finds no engine and does nothing.
    if (!engine_) return;
    // The process may be the sender of the signal being handled, so it is not deleted at once but
    // when control is back in the event loop.
    engine_->deleteLater();
    engine_ = nullptr;
    timer_->stop();
    setinterpretstate(3);
    // An engine killed by the abort button counts as a crash and so takes this way too.
    if (status != QProcess::NormalExit || code != 0) {
        showmessagebox(loadstr(msgscanheading), loadstr(msgenginefailed), mterror, mbok);
        return;
    }
    resultpath = scanworkfolder() + "OMRout.mro";
    if (readresult(true)) showsummary();
}

bool TImportform::readresult(bool write)
{
    // Cleared first, so a reading that fails or does not write cannot leave the mark of an earlier
    // one behind. summaryok relies on it to know whether the file at outputpath belongs to the
    // reading on show.
    written_ = false;
    Tomrreadoptions readoptions;
    readoptions.includewords = cbWords->isChecked();
    readoptions.includecurves = cbslurs->isChecked();
    readoptions.reportpages = !write;
    Tscanconvertoptions convert;
    convert.includewords = cbWords->isChecked();
    convert.includecurves = cbslurs->isChecked();
    convert.allowaccents = cbaccents->isChecked();
    convert.resolution = edDPI->text().toStdString();
    if (write) {
        std::string folder = userfolderpath(3);
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        // Keeps the name up to its last dot, so "a.b.svq" gives "a.b.SVQ". The folder has lost its
        // closing slashes above, which leaves one slash between the two.
        outputpath = folder + "/" + QFileInfo(QString::fromStdString(outputname)).completeBaseName().toStdString() +
                     ".SVQ";
    }
    bool read = false;
    try {
        // An empty score takes the place of the open one when there is none. It is declared
        // outside the call, so it lives as long as the conversion uses it.
        const Tscore none;
        read = readomrresult(openscore ? *openscore : none, resultpath, write, outputpath, readoptions, convert, tables_);
    } catch (const Einouterror &e) {
        showmessagebox(loadstr(msgscanheading), e.what(), mterror, mbok);
        return false;
    }
    // A refused reading leaves the tables empty, and the boxes say so.
    showcounts();
    written_ = read && write;
    return read;
}

// The values follow the order of the names in buildcontrols, and box i shows value i. The last
// one, the time signatures, is written without thousands commas.
void TImportform::showcounts()
{
    const Tomrcounts &c = tables_.counts;
    const int values[9] = {c.systems, c.staves, c.bars, c.notes, c.curves, c.clefs, c.keysigs, c.words, c.timesigs};
    for (int i = 0; i < 9; ++i)
        summaryboxes[size_t(i)]->setText(QString::fromStdString(i == 8 ? std::to_string(values[i]) : commas(values[i])));
}

void TImportform::showsummary()
{
    Paninfo->adjustSize();
    // The panel floats over the picture at the right edge, outside the layout. resizeEvent repeats
    // this position, so the two must be changed together.
    Paninfo->move(width() - Paninfo->width(), 40);
    Paninfo->raise();
    Paninfo->show();
    bbOK->setFocus();
}

// Reads the result file left by the last run without starting the engine and without writing a
// score. written_ therefore stays false, and the conversion happens when the user accepts the
// summary.
void TImportform::reinterpretlastrun()
{
    const std::string folder = scanworkfolder();
    if (folder.empty()) {
        showmessagebox(loadstr(msgscanheading), loadstr(msgnoscanfolder), mterror, mbok);
        return;
    }
    resultpath = folder + "OMRout.mro";
    if (readresult(false)) showsummary();
}

void TImportform::summaryok()
{
    // After Re-interpret the file left by an earlier run holds another
    // reading: OK converts the one the summary shows.
    if (!written_ || !QFileInfo::exists(QString::fromLocal8Bit(outputpath.c_str()))) {
        // If the conversion fails here, its message has been shown and the window stays open with
        // the summary, so the user can still cancel.
        if (!readresult(true)) return;
    }
    Paninfo->hide();
    Gauge1->hide();
    cropstate_ = -1;
    // Depends on the tables of the reading just accepted, so it must come after a possible second
    // readresult above, which fills them anew, and before the window closes.
    macrocommands = scanmacrocommands(tables_.inventedstaves, engineversion);
    // The frame opens the file next; opening it deletes it as the import's own.
    claimhandoverfile(outputpath);
    done(resultok);
}

// Closes the panel and makes Interpret available again for the same picture. A score file already
// written by this run is not removed.
void TImportform::summarycancel()
{
    Paninfo->hide();
    setinterpretstate(1);
}

// Notes the engine's latest percentage and sets the timer back to its quick pace; the gauge moves
// in timertick. A report of 0 does not start the timer.
void TImportform::setprogresstarget(int value)
{
    progresstarget_ = value;
    timer_->setInterval(50);
    if (value > 0) timer_->start();
}

void TImportform::timertick()
{
    // The gauge moves one step per tick. For a target of 40 it climbs from 0 to 39 at 50 ms a
    // step, in about two seconds, and then waits for random times below 25 seconds between steps.
    // It thus keeps creeping on while the engine is silent, until the next report restores the
    // quick pace.
    if (Gauge1->value() >= progresstarget_ - 1)
        timer_->setInterval(int(QRandomGenerator::global()->bounded(25000)));
    Gauge1->setValue(Gauge1->value() >= 100 ? 0 : Gauge1->value() + 1);
}

void TImportform::resizeEvent(QResizeEvent *event)
{
    TKitDialog::resizeEvent(event);
    const bool wide = width() >= 800;
    // Below 800 pixels the four tool buttons are hidden to make room; the same commands remain in
    // the Picture menu.
    for (QWidget *w : std::initializer_list<QWidget *>{sbrotleft, sbRotRight, sbsetCrop, sbCrop}) w->setVisible(wide);
    labNoBMP->adjustSize();
    labNoBMP->move((ScrollBox1->width() - labNoBMP->width()) / 2, (ScrollBox1->height() - labNoBMP->height()) / 2);
    if (Paninfo->isVisible()) Paninfo->move(width() - Paninfo->width(), 40);
    // The scaled view depends on the size of the scroll area, so the picture is fitted again.
    // Without a picture the call returns at once.
    showpicture();
}

void TImportform::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Looking for scanners can take a while: done when first shown, not
    // at the program's start.
    if (!probed_) {
        probed_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool available = scanner_->isavailable();
        QApplication::restoreOverrideCursor();
        bbScan->setEnabled(available);
        miAcquire->setEnabled(available);
        miSelectsource->setEnabled(available);
    }
    // Done at each showing, because the engine setting that decides on three of the options may
    // have changed since. The picture is then fitted again, as a view not yet shown may have had a
    // different size.
    updatepicturecommands();
    showpicture();
}

} // namespace sv
