// "Tip of the Day": one tip of a list, Next Tip to step through them, and
// whether the tips show when the program starts.
#pragma once

#include "services/ui/dialogkit.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QStringList>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace sv {

class TTipsForm : public TKitDialog {
    Q_OBJECT
public:
    explicit TTipsForm(QWidget *parent = nullptr);

    QPlainTextEdit *tips = nullptr; // hidden: one tip a line
    QFrame *panel = nullptr;
    QLabel *title = nullptr, *tip = nullptr;
    QPushButton *ok = nullptr, *next = nullptr;
    QCheckBox *showatstart = nullptr;
    // The tips panel's colour, kept over the dialog kit's panel colour.
    QColor tipscolour;
    int tipcount() const;
    void showtip(int index);
    void nextclick();

protected:
    void showEvent(QShowEvent *event) override;
};

// The shown tip's index, kept between showings.
extern int tipindex;

class TTipOfTheDay : public QObject {
    Q_OBJECT
public:
    explicit TTipOfTheDay(QObject *parent = nullptr) : QObject(parent) {}

    QString Caption = QStringLiteral("Tip of the Day");
    QStringList Tips;
    QFont DialogFont;
    QColor DialogColor;
    QColor TipsBackgroundColor = QColor(0xFF, 0xFF, 0xEC);
    QString TipsTitle = QStringLiteral("Did you know...");
    QFont TipsFont;
    bool AllowShowTipsOnStartup = true;
    bool ShowTipsOnStartup = true;

    bool execute(QWidget *parent = nullptr);
};

// Runs the dialog modally; tests answer without showing.
extern std::function<int(TTipsForm &)> tipsdialogrunner;

} // namespace sv
