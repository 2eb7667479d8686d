// The panel of options saved with a score: pulse, spacing, first page and
// bar numbers, symbol size, full-bar rest, quarter tones, bagpipe music and
// naturals in key changes. It only holds values; whoever places it passes
// them in and reads them back.
#pragma once

#include <QFrame>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QSpinBox;

namespace sv {

class TFrameScoreOpts : public QFrame {
public:
    explicit TFrameScoreOpts(QWidget *parent = nullptr);

    int firstpagenumber() const;
    void setfirstpagenumber(int page);
    int firstbarnumber() const;
    void setfirstbarnumber(int bar);
    bool quartertones() const;
    void setquartertones(bool on);
    bool ghbmusic() const;
    void setghbmusic(bool on);
    // 1..5, the chosen button's index + 1.
    int spacing() const;
    void setspacing(int spacing);
    int pulseindex() const;
    void setpulseindex(int index);
    int symbolsize() const;
    void setsymbolsize(int percent);
    // 0 chooses the breve, anything else the semibreve.
    void setsemibreverest(int value);
    bool withnaturals() const;
    void setwithnaturals(bool on);
    // British or American words for the note values and the rest group;
    // the frame takes the main window's colours as it does.
    void setterms(bool british);
    // The frame in the main window's colour, its groups lighter, its
    // panels and edits lighter still.
    void colourframe();

    QSpinBox *sefirstpage, *sefirstbar, *sesymbolsize;
    QPushButton *bbThispagesetup, *bbFonts, *bbStatistics;
    QCheckBox *cbQuartertones, *cbGHB, *cbNaturals;
    QButtonGroup *rgSpacing, *rgPulse, *rgFullbar;
    QGroupBox *gbPulse, *gbFullbar;
};

} // namespace sv
