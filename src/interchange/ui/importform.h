// The Scan or Import picture file window: brings a picture of printed music
// in from the scanner or a file, tidies it (rotate, crop, despeckle), saves
// or prints it, has the outside recognition engine interpret it, shows the
// summary of what was recognised and, on OK, leaves the converted score
// and the commands that tidy it once loaded.
#pragma once

#include "interchange/omrresult.h"
#include "interchange/twscan.h"
#include "services/ui/dialogkit.h"

#include <QImage>
#include <QProcess>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QWidget;

namespace sv {

class Tcroplabel;
struct Tscore;
class Tpagedata;
struct Tscanfitquestion;

// The scanning work folder (the run's temporary folder and "Quenby8/"),
// made when missing; empty when it cannot be made.
std::string scanworkfolder();

// Where a printed picture goes on the page, in pixels of the printable area:
// the whole printable area, worked from the page's measures in inches.
QRect scanprintrectangle(const Tpagedata &page);

// The page-fit question of the scan conversion, asked on the window:
// 1 for the first button, 900 for the second, Escape or closing.
int askscanfit(QWidget *parent, const Tscanfitquestion &question);

class TImportform : public TKitDialog {
    Q_OBJECT
public:
    explicit TImportform(QWidget *parent = nullptr);
    ~TImportform() override;

    // Modal results: 1 OK of the summary (the score is written), 3 Exit.
    enum { resultok = 1, resultexit = 3 };

    std::string outputname = "Scanned.svq";
    std::string bitmappath, resultpath, outputpath;
    int despecklelevel = 4;
    // The open score, whose options the converted one takes; set before
    // each showing (none: the options of an empty score).
    const Tscore *openscore = nullptr;
    // Major, minor, release and build of the engine; all 0 when none.
    std::array<int, 4> engineversion{};
    // The post-processing commands left by OK.
    std::vector<std::string> macrocommands;

    // The picture shown, and loading one as Open does.
    const QImage &picture() const { return picture_; }
    bool loadpicture(const std::string &path);
    void setpicture(const QImage &image);
    bool pictureloaded() const;

    // The commands, for the frame and tests.
    void scan();
    void savepicture(const std::string &path, int filterindex);
    void rotate(bool left);
    void despeckle();
    void interpret();
    void reinterpretlastrun();
    void showscaled(bool scaled);
    void definecroparea();
    void setcroprectangle(const QRect &shown);
    bool crop();
    void abandoncrop();
    void imageinformation();
    void clearpicture();
    void converttomonochrome();
    void printpicture();
    void summaryok();
    void summarycancel();

    // Engine: the program that interprets the picture, from the settings.
    std::string enginepath() const;
    bool interpreting() const { return interpretstate_ == 2; }
    int cropstate() const { return cropstate_; }
    QSize shownsize() const;
    int interpretstate() const { return interpretstate_; }
    void setprogresstarget(int value);

    const Tomrtables &tables() const { return tables_; }
    TTWSCAN &scanner() { return *scanner_; }

    // The printer chooser before a picture is printed; false when cancelled.
    // Tests replace it.
    static std::function<bool(QWidget *)> printchooser;

    // Controls reached by tests and the layout.
    QPushButton *bbScan, *bbLoadBitmap, *bbsavebitmap, *bbInterpret, *bbabort, *exitbtn1, *bbHelp, *bbOK, *BitBtn2;
    QToolButton *sbrotleft, *sbRotRight, *sbsetCrop, *sbCrop;
    QCheckBox *cbWords, *cbslurs, *cbOldsymbols, *cbSymOpenHeads, *cbaccents;
    QComboBox *cbLanguage;
    QLineEdit *edDPI;
    QLabel *labNoBMP;
    Tcroplabel *ImPage;
    QWidget *Paninfo;
    QProgressBar *Gauge1;
    QScrollArea *ScrollBox1;
    std::array<QLineEdit *, 9> summaryboxes{};
    QAction *miDoit, *miShowscaled, *miDespeckle, *miClear, *miRotleft, *miRotright, *miSetcrop, *miCrop,
        *miAbandon, *miGrace, *miThinbeams, *miWords, *miCurves, *miAccents, *miOldsymbols, *miSymmetric,
        *miAcquire, *miSelectsource, *popShowscaled, *popMonochrome;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QImage picture_;
    std::unique_ptr<TTWSCAN> scanner_;
    Tomrtables tables_;
    int cropstate_ = -1;
    int interpretstate_ = 0;
    bool scaled_ = true;
    bool probed_ = false;
    bool scaledbeforecrop_ = true;
    bool written_ = false;   // the score file holds the tables' reading
    QRect croprect_;
    int progresstarget_ = 0;
    QTimer *timer_ = nullptr;
    QProcess *engine_ = nullptr;

    void buildcontrols();
    void buildmenus(QMenuBar *bar);
    void readoptions();
    void setpictureloaded(bool on);
    void setinterpretenabled(bool on);
    void setinterpretstate(int s);
    void showinterpretbusy(bool busy);
    void updatepicturecommands();
    void showpicture();
    void showsummary();
    void showcounts();
    void takepicture(const QImage &image, const char *heading);
    void enginefinished(int code, QProcess::ExitStatus status);
    void timertick();
    bool readresult(bool write);
    int dpi() const;
};

} // namespace sv
