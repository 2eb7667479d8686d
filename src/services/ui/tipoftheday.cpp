/*
 * Shows one tip from a list in a modal dialog and steps through the rest. execute() joins the tips
 * into a hidden text field, one a line, sets the looks and hands the form to tipsdialogrunner;
 * showing the form picks a random tip, and the Next button moves on from there. The index lives in
 * the global tipindex, while the form itself lasts for one execute() call, after which the tick
 * box is copied back.
 */
#include "services/ui/tipoftheday.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <chrono>
#include <random>

namespace sv {

int tipindex = 0;
std::function<int(TTipsForm &)> tipsdialogrunner = [](TTipsForm &form) { return form.exec(); };

TTipsForm::TTipsForm(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Tip of the Day"));
    tips = new QPlainTextEdit(this);
    tips->setObjectName(QStringLiteral("tips"));
    tips->setLineWrapMode(QPlainTextEdit::NoWrap);
    tips->hide();
    panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameShape(QFrame::StyledPanel);
    // Makes the panel paint its own background from its palette's Window colour, the role
    // showEvent() sets from tipscolour.
    panel->setAutoFillBackground(true);
    auto *picture = new QLabel(panel);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    title = new QLabel(QStringLiteral("Did you know..."), panel);
    title->setObjectName(QStringLiteral("title"));
    tip = new QLabel(panel);
    tip->setObjectName(QStringLiteral("tip"));
    tip->setWordWrap(true);
    tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *text = new QVBoxLayout;
    text->addWidget(title);
    text->addWidget(tip, 1);
    auto *inner = new QHBoxLayout(panel);
    inner->addWidget(picture, 0, Qt::AlignTop);
    inner->addLayout(text, 1);
    ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    next = new QPushButton(QStringLiteral("&Next Tip"), this);
    next->setObjectName(QStringLiteral("next"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(next);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(panel, 1);
    top->addLayout(buttons);
    showatstart = new QCheckBox(QStringLiteral(" &Show Tips at Startup"), this);
    showatstart->setObjectName(QStringLiteral("showatstart"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(showatstart);
    resize(419, 211);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(next, &QPushButton::clicked, this, [this] { nextclick(); });
}

int TTipsForm::tipcount() const
{
    const QString all = tips->toPlainText();
    // Splitting an empty text still gives one empty line, so the empty case is answered apart. A
    // tip that contains a line break counts as two.
    return all.isEmpty() ? 0 : int(all.split(QLatin1Char('\n')).size());
}

void TTipsForm::showtip(int index)
{
    const QStringList lines = tips->toPlainText().split(QLatin1Char('\n'));
    // An index out of range blanks the label; tipindex is left alone.
    tip->setText(index >= 0 && index < tipcount() ? lines[index] : QString());
}

void TTipsForm::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // Set after the base class has handled the event, so that this colour is the last one applied
    // to the panel. An invalid colour leaves the panel as it is.
    if (tipscolour.isValid()) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, tipscolour);
        panel->setPalette(p);
    }
    const int n = tipcount();
    if (n == 0) return;
    // Seeded from the clock at each showing, so the start differs from run to run. The remainder
    // keeps the index within 0 to n - 1: a draw of 1007 with 5 tips gives tip 2.
    std::mt19937 random(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    tipindex = int(random() % uint32_t(n));
    showtip(tipindex);
}

void TTipsForm::nextclick()
{
    const int n = tipcount();
    if (n == 0) return;
    // Wraps round: with 5 tips, index 4 is followed by 0.
    tipindex = (tipindex + 1) % n;
    showtip(tipindex);
}

bool TTipOfTheDay::execute(QWidget *parent)
{
    TTipsForm form(parent);
    form.setWindowTitle(Caption);
    form.tips->setPlainText(Tips.join(QLatin1Char('\n')));
    form.setFont(DialogFont);
    if (DialogColor.isValid()) {
        QPalette p = form.palette();
        p.setColor(QPalette::Window, DialogColor);
        form.setPalette(p);
    }
    // Only stored here; the form's showEvent() puts it on the panel.
    form.tipscolour = TipsBackgroundColor;
    form.title->setText(TipsTitle);
    form.tip->setFont(TipsFont);
    form.showatstart->setChecked(ShowTipsOnStartup);
    if (!AllowShowTipsOnStartup) form.showatstart->hide();
    tipsdialogrunner(form);
    // The runner's result is ignored, so the tick box counts however the dialog was closed. When
    // the choice is not offered, ShowTipsOnStartup keeps its value.
    if (AllowShowTipsOnStartup) ShowTipsOnStartup = form.showatstart->isChecked();
    return true;
}

} // namespace sv
