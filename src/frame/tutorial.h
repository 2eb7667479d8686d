// The tutorial panel along the bottom of the frame: a read-only rich text
// under the status line, opened and closed from the Help menu, scrolled by
// four small buttons on the status line, which also works as a splitter
// for the panel's height. The line shown first is kept between runs.
#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>

class QAction;
class QRubberBand;
class QTextBrowser;
class QToolButton;
class QWidget;

namespace sv {

class TMainForm;

class TTutorialPanel : public QObject {
    Q_OBJECT
public:
    // column: the widget whose layout holds the status line's panel; the
    // tutorial goes below it.
    TTutorialPanel(TMainForm &form, QWidget *column);

    QTextBrowser *rttutor = nullptr;
    QToolButton *sbtoptut = nullptr, *sbstup = nullptr, *sbstdn = nullptr, *sbclosetut = nullptr;
    QAction *Tutorial = nullptr;
    // The last open height (0 before the first opening).
    int savedheight = 0;
    bool isopen() const;

    void TutorialClick();
    void loadtutorial(bool american);
    void settutorheight(int height);
    void scrolltotutorline(int line);
    void layouttutorbuttons();
    void sbtoptutClick();
    // One line at a time, ten times; down true scrolls towards the end.
    void scrolllines(bool down);
    int firstvisibleline() const;
    int linecount() const;
    // The splitter: a press, moves and the release on the status line.
    void StatusLineMouseDown(int y);
    void StatusLineMouseMove(int y, bool held);
    void StatusLineMouseUp(int y);
    // The client area the panel shares with the score window.
    int clientheight() const;
    // The tutorial file beside the program.
    static std::string tutorialfile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TMainForm &form_;
    QWidget *column_;
    // Held apart from the frame: its widgets still send events while the
    // frame itself is being destroyed.
    QPointer<QWidget> statusline_;
    QPointer<QRubberBand> bar_;
    int starty_ = 0, lasty_ = 0, starttop_ = 0;
    bool dragging_ = false;
};

} // namespace sv
