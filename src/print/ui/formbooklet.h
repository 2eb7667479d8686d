// The Booklet printing dialog: printer, margins in mm or mils, the print
// method (duplex, two passes, set-up test), paper weight and a preview of
// a sheet.
#pragma once

#include "print/booklet.h"
#include "services/ui/dialogkit.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace sv {

class TFormBooklet : public TKitDialog {
    Q_OBJECT
public:
    explicit TFormBooklet(QWidget *parent = nullptr);

    int printmethod() const;
    void setprintmethod(int method);
    bool pass2reversed() const;
    void setpass2reversed(bool on);
    bool boxesonly() const;
    // Millimetres, whatever the units box shows.
    double mingutter() const;
    double topmargin() const;
    double outermargin() const;
    void setmingutter(double mm);
    void settopmargin(double mm);
    void setoutermargin(double mm);
    // The score Print prints, with the session it is drawn for; without one
    // Print prints nothing.
    Tscore *score = nullptr;
    const Tsession *session = nullptr;
    int pagecount() const { return pagecount_; }
    void setpagecount(int n);
    void setprintername(const std::string &name);
    void setduplexable(bool duplex);
    int todevice(double mm, bool alongx) const;
    Tbookletoptions options() const;
    // The preview of a sheet showing the two page numbers.
    void drawlayout(int left, int right);
    const QImage &preview() const { return preview_; }

    QComboBox *cbprinters, *cbUnits;
    QLabel *labduplexYN, *LabPages, *LabOutputSheets, *ImLayout;
    QLabel *unitlabels[3];
    QLineEdit *edGutterMin, *edTopMarg, *edOuterMargin;
    QRadioButton *rbDuplex, *rbbothinorder, *rbBackReverse, *rbTest;
    QRadioButton *paperweights[4];
    QCheckBox *cbReversedPages, *cbBoxedpages;
    QPlainTextEdit *MemoDescribe;
    QPushButton *bbPrint, *bbAbort, *bbExplain;

public Q_SLOTS:
    void FormActivate();
    void cbprintersChange();
    void cbUnitsEnter();
    void cbUnitsChange();
    void rbDuplexClick();
    void rbbothinorderClick();
    void rbBackReverseClick();
    void rbTestClick();
    void bbPrintClick();

    // Esc closes as Close does.
    void reject() override { done(3); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double measure(const QLineEdit *edit, double fallback) const;
    void showmeasure(QLineEdit *edit, double mm);
    void layoutfixed();
    void explanations();

    std::string printername_;
    int pagecount_ = 0;
    double kept_[3] = {8, 8, 12}; // gutter, top, outer while the units change
    int dpix_ = 600, dpiy_ = 600;
    QImage preview_;
    bool activating_ = false;
};

// The print dialog's Booklet button.
void showbookletdialog(Tscore &score, const Tsession &session, const std::string &printername, int pagecount,
                       QWidget *owner);

} // namespace sv
