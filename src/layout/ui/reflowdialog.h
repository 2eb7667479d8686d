// The "Reflow music" dialog: the compression schemes found for the score,
// and a group in which a projected stave size, page layout and orientation
// can be tried out, recomputing the schemes for the resulting width.
#pragma once

#include "layout/reflowhooks.h"
#include "model/common.h"
#include "services/ui/dialogkit.h"

#include <functional>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace sv {

class TRadioGroup;

class TReflow : public TKitDialog {
    Q_OBJECT
public:
    // The schemes are recomputed over the given score's bars.
    TReflow(const Tscore &score, const Treflowbars &bars, QWidget *parent = nullptr);

    // Set by the engine before the dialog is shown (inches).
    double currentstavesize = 0;
    double initialstavesize = 0;
    // The score's music right edge (first stave) and page set-up.
    int32_t musicright = 0;
    Tpagesetup scorepage{};
    // The frame's page layout dialog: edits the set-up under the caption,
    // false when nothing changed. Without one the button is disabled.
    std::function<bool(Tpagesetup &page, const std::string &caption)> pagelayouteditor;

    void setschemes(const std::vector<std::string> &texts);
    void selectscheme(int index);
    int chosenscheme() const;
    void setextratext(const std::string &text);
    void showsizes(bool show);

    double projectedstavesize() const { return projected_; }
    const Tpagesetup &projectedpage() const { return page_; }
    QString changetext() const;
    int schemecount() const;
    QString schemecaption(int i) const;

    // The steps behind the controls, reachable by tests.
    void editstavesize(const QString &text);
    void recompute();
    void reset();
    void setunits(int units);
    void setorientation(int orientation);
    void editpagelayout();

    // Escape and the window's close button abort, as the Abort button does.
    void reject() override { done(3); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void placeschemes();

    const Tscore &score_;
    const Treflowbars &bars_;

    QGroupBox *gbsize_;
    QLabel *labstavesize_;
    QLineEdit *edstavesize_;
    QLabel *labincrease_;
    QLabel *labin_;
    TRadioGroup *rgunits_;
    TRadioGroup *rgorient_;
    QPushButton *bbpagelayout_;
    QPushButton *bbreset_;
    TRadioGroup *rg_;
    QLabel *labextra_;
    QPushButton *bbok_;
    QPushButton *bbabort_;
    QPushButton *bbexplain_;
    QTimer *timer_;
    double projected_ = 0;
    Tpagesetup page_{};
    bool sizes_ = false;
    int units_ = 0;
};

// The engine's dialogs as the program shows them, on the given parent.
class Treflowforms : public Treflowdialogs {
public:
    explicit Treflowforms(QWidget *parent = nullptr) : parent_(parent) {}
    int choosescheme(const Tscore &score, const Treflowchoice &choice, int &chosen) override;
    bool choosetitlewords(const std::vector<std::string> &lines, std::vector<bool> &selected) override;

private:
    QWidget *parent_;
};

// Installs the program's reflow dialogs for the rest of the run.
void installreflowforms(QWidget *parent);

} // namespace sv
