// The resident information windows: the report window, the flash window
// that hides itself, and the window the exception handler shows.
#pragma once

#include "services/ui/dialogkit.h"

#include <QTimer>

#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sv {

class TReportform : public TKitDialog {
    Q_OBJECT
public:
    explicit TReportform(QWidget *parent = nullptr);
    void startreport(const std::string &caption);
    void addline(const std::string &line);
    void setfontsize(int points);
    void setfixedpitch(bool fixed);
    QPlainTextEdit *memo() const { return memo_; }

public Q_SLOTS:
    // Escape presses the one button, which answers OK.
    void reject() override { done(Accepted); }

private:
    QPlainTextEdit *memo_;
};

class TFlashform : public TKitDialog {
    Q_OBJECT
public:
    explicit TFlashform(QWidget *parent = nullptr);
    void showflash(const std::string &text);
    QTimer *timer() { return &timer_; }
    QLabel *label() const { return label_; }

public Q_SLOTS:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *label_;
    QTimer timer_;
};

class TExceptionForm : public TKitDialog {
    Q_OBJECT
public:
    explicit TExceptionForm(QWidget *parent = nullptr);
    void setmessage(const std::string &message);
    // Built before the window is first shown.
    QLabel *message() const { return message_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *message_;
    QLabel *version_;
};

// "Internal version : ..." from the version data; the frame sets it.
extern std::string programversiontext;

// The resident windows, created at first use, living until the program ends.
TReportform &reportform();
TFlashform &flashform();
TExceptionForm &exceptionform();

// The application's exception handler: the message into the exception
// window, which is shown without waiting.
void showexception(const std::string &message);

} // namespace sv
