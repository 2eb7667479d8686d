// The three small windows that report on long operations: the progress
// window with its "Abort!" button, the box with a gauge and an optional
// Cancel, and the information window that closes itself after an "OK"
// activity. None does any work: the caller feeds them and asks them.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace sv {

class TformProgress : public QDialog {
public:
    explicit TformProgress(QWidget *owner = nullptr);
    void setprogresstext(const std::string &text);
    void setdetailtext(const std::string &text);
    void setprogress(int value);
    void hideabort(bool abortable);
    bool aborted() const { return aborted_; }
    void setaborted(bool flag) { aborted_ = flag; }

    QLabel *Labprogress, *label2;
    QProgressBar *gauge;
    QPushButton *butAbort;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool aborted_ = false;
};

class TInfobox : public QDialog {
public:
    explicit TInfobox(QWidget *owner = nullptr);
    void settext(const std::string &text);
    // The gauge at fraction x 100, rounded to the nearest whole number.
    void setfraction(double fraction);
    void refreshgauge();
    bool cancelled() const { return cancelled_; }

    QLabel *Image1, *Label1; // the picture at the top centre, the text line
    QProgressBar *gauge;
    QPushButton *butCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool cancelled_ = false;
};

class Tinfosimple : public QDialog {
public:
    explicit Tinfosimple(QWidget *owner = nullptr);
    void setmessage(const std::string &text);
    // An activity beginning "OK" (any case) shows the tick instead.
    void setactivity(const std::string &text);
    std::string activity() const;

    QLabel *labmessage, *labactivity, *Image1;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace sv
