// "Page Layout": the paper size, margins, gutter, header and footer space,
// facing pages and orientation of one page record, and one stave size, in
// inches or millimetres, with a sample of the page. The dialog edits its
// own copy; the caller reads it back after OK.
#pragma once

#include "model/common.h"
#include "services/ui/dialogkit.h"

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace sv {

struct Tscore;

class TRadioGroup;

struct Tpapersize {
    const char *caption;
    double width, height; // inches, portrait
};
inline constexpr int custompaper = 11;
extern const std::array<Tpapersize, custompaper> standardpapersizes;
extern const std::array<double, 9> standardstavesizes;
extern const std::array<const char *, 9> stavesizedescriptions;

// The paper item whose size the record has either way round, else Custom.
int matchingpaper(const Tpagesetup &setup);
// Room left for printing and every margin at least 0, the stave size in (0, 1].
bool pagelayoutvalid(const Tpagesetup &setup, double stavesize);
// A stave size typed as a number or a fraction a/b, in the unit's measure
// (0 inch, 1 mm); false when it does not read or the divisor is 0.
bool readstavesizetext(const std::string &text, int units, double &inches);
// The stave size at which the widest object of the score just fills the
// printing width of the record, at most 1 inch; 0 for a score without objects.
double largeststavesize(const Tscore &score, const Tpagesetup &setup);

// OK changed the layout: a measure differs to the thousandth of an inch, the
// orientation differs, or the stave size by more than 0.002 inch.
bool pagelayoutchanged(const Tpagesetup &before, const Tpagesetup &after, double sizebefore, double sizeafter);

class TPageLayout2 : public TKitDialog {
    Q_OBJECT
public:
    explicit TPageLayout2(QWidget *parent = nullptr);

    void setpagelayout(const Tpagesetup &setup) { page_ = setup; }
    const Tpagesetup &pagelayout() const { return page_; }
    void setstavesize(double size);
    double stavesize() const { return stave_; }
    void setunits(int units);
    int units() const;
    void setscoreloaded(bool loaded);
    // The score whose widest object Largest fits; none leaves Largest off.
    const Tscore *score = nullptr;

    // The page shown in the score window, stretched into the sample, and the
    // window's insertion cursor, hidden while the sample shows.
    std::function<QImage()> scorepicture;
    std::function<void(bool)> editcursor;

    // The steps behind the controls, reachable by tests.
    void showlayout(bool sample);
    // True when every box read and the layout is in range.
    bool readboxes();
    void mostspace();
    void largest();
    void revert();
    void paperclicked(int item);
    void orientationclicked(int item);
    const QImage &samplepicture() const { return sample_; }

    TRadioGroup *rgPaper = nullptr;
    QLineEdit *edLength = nullptr, *edWidth = nullptr, *edTop = nullptr, *edBottom = nullptr, *edRight = nullptr,
              *edLeft = nullptr, *edHeader = nullptr, *edFooter = nullptr, *edGutter = nullptr, *edStave = nullptr;
    QLabel *labPlatewidth = nullptr, *labPlateheight = nullptr, *labUnit = nullptr, *imSample = nullptr;
    QPushButton *bbMostspace = nullptr, *bbLargest = nullptr, *bbExplain = nullptr, *bbAbort = nullptr,
                *bbOK = nullptr, *bbRevert = nullptr;
    std::array<QRadioButton *, 9> rbStave{};
    TRadioGroup *rgUnits = nullptr;
    TRadioGroup *rgOrientation = nullptr;
    QCheckBox *cbFacing = nullptr;
    QTimer *typingtimer = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    bool valid() const { return !validating_ || pagelayoutvalid(page_, stave_); }
    double factor() const;
    QString measure(double inches) const;
    int updatesize(const QString &text, int box);
    void setstavehints();
    void drawsample();

    Tpagesetup page_{};
    Tpagesetup savedpage_{};
    double stave_ = 0.25;
    double savedstave_ = 0.25;
    bool updating_ = false;
    bool validating_ = false;
    bool landscape_ = false;
    bool scoreloaded_ = false;
    QImage sample_;
};

// Shows the dialog under the caption over the set-up, the stave size and
// the unit (0 inch, 1 mm); after OK they hold the edited values. Largest
// fits the score given (none: Largest stays off).
bool runpagelayoutdialog(QWidget *parent, const Tscore *score, const QString &caption, bool scoreloaded, Tpagesetup &setup,
                         double &stavesize, int &units);

} // namespace sv
