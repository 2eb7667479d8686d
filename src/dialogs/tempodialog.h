// "Tempo dialog": an absolute tempo (a note value at so many beats a
// minute), a relative one (one note value equals another) or a percentage
// change of the running tempo, with a picture of the mark.
#pragma once

#include "dialogs/attributedialog.h"

#include <QProgressBar>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;

namespace sv {

class TPreviewImage;
class TRadioGroup;

// The percentage bar: dragged with a mouse button held.
class TPercentBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TPercentBar(QWidget *parent = nullptr);
    bool dragging = false;

Q_SIGNALS:
    void dragged(int position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The Invisible state kept while a percentage change is chosen; it lasts
// for the program's run.
extern bool savedtempoinvisible;

class Ttempodialog : public TAttributeDialog {
    Q_OBJECT
public:
    explicit Ttempodialog(QWidget *parent = nullptr);

    QGroupBox *gbnote1 = nullptr, *gbNote2 = nullptr, *gbBPM = nullptr, *gbpercent = nullptr, *gbshow = nullptr;
    QListWidget *lbduration1 = nullptr, *lbdots1 = nullptr, *Lbduration2 = nullptr, *lbdots2 = nullptr;
    QSpinBox *seBPM = nullptr;
    TPercentBar *pbpercent = nullptr;
    QLabel *labpercent = nullptr;
    QPushButton *but100 = nullptr;
    TRadioGroup *rbType = nullptr;
    QCheckBox *cbInvisible = nullptr;
    TPreviewImage *impic = nullptr;
    QPushButton *bbAbort = nullptr, *bbOK = nullptr;

    // The first 20 bytes of a tempo mark, only the chosen type's fields set.
    Ttempodata gettempo() const;
    void settempo(const Ttempodata &t);
    bool invisible() const;
    void setinvisible(bool on);
    // -100..100: the bar position less 100.
    int percentage() const;
    void setpercentage(int p);

    void drawpreview();
    // OK is refused for a tempo of zero.
    void done(int result) override;

private:
    void typeclick(int item);
    void bpmchange();
};

} // namespace sv
