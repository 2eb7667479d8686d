// The Print dialog: printer, page range, copies and collation, odd or even
// pages, and the status sentence; its PDF button saves the pages instead.
#pragma once

#include "print/printrun.h"
#include "services/ui/dialogkit.h"

#include <QImage>

#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace sv {

class TFormPrint : public TKitDialog {
    Q_OBJECT
public:
    explicit TFormPrint(QWidget *parent = nullptr);

    // Set by the caller before the dialog is shown.
    int currentpagefield = 1;
    int firstpagefield = 1;
    int lastpagefield = 1;
    // The score's file (its document's path), for the PDF button.
    std::string path;
    // The score the PDF and Booklet buttons print, with the session it is
    // drawn for; without one they print nothing.
    Tscore *score = nullptr;
    const Tsession *session = nullptr;

    int printerindex() const;
    int copies() const;
    void setcopies(int n);
    bool collate() const;
    void setcollate(bool on);
    bool reversed() const;
    void setreversed(bool on);
    int rangekind() const;
    void setrangekind(int k);
    int frompage() const;
    void setfrompage(int n);
    int topage() const;
    void settopage(int n);
    int pageparity() const;
    void setpageparity(int p);

    void updatecollateimage();
    void updatestatus();
    QString statustext() const;
    // Picture index of the collation picture shown.
    int collateindex() const { return collateindex_; }
    // One of the twelve collation pictures.
    static QImage collatepicture(int index);

    QRadioButton *rbAll, *rbCurrent, *rbrange, *rbevenodd, *rbEven, *rbodd;
    QLineEdit *edFrom, *Edto;
    QSpinBox *secopies;
    QCheckBox *cbCollate, *cbReversed;
    QComboBox *cbPrinters;
    QLabel *imcollate, *lab_ostatus;
    QPushButton *butProperties, *bbBooklet, *bbPDF, *bbOK, *bbCancel;

public Q_SLOTS:
    void FormActivate();
    void cbCollateClick();
    void cbReversedClick();
    void secopiesChange();
    void rbevenoddClick();
    void rbAllClick();
    void rbCurrentClick();
    void edFromChange();
    void EdtoChange();
    void cbPrintersChange();
    void butPropertiesClick();
    void bbBookletClick();
    void bbPDFClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int collateindex_ = 0;
    bool filling_ = false;
};

// The dialog preset for a print of the score; false unless OK was pressed.
bool askprintchoice(Tscore &score, const Tsession &session, const std::string &path, int currentpage,
                    Tprintchoice &choice, QWidget *owner = nullptr);
// The score window's Print command: the dialog, then the run.
void printpages(Tscore &score, const Tsession &session, const std::string &path, int currentpage,
                QWidget *owner = nullptr);

} // namespace sv
