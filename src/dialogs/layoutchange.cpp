#include "dialogs/layoutchange.h"

#include "dialogs/buttonrow.h"
#include "services/terminology.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace sv {

TLayoutchange::TLayoutchange(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Layout Change"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMinimumSize(420, 90);
    Memo1->setMaximumHeight(110);
    auto *box = new QGroupBox(this);
    auto *boxlayout = new QVBoxLayout(box);
    auto *group = new QButtonGroup(this);
    const QString captions[5] = {
        QStringLiteral("Abandon. Do not change the plate layout or stave size."),
        QStringLiteral("Change layout but no change in %1 widths").arg(QString::fromStdString(termstave())),
        QStringLiteral("Extend staves but not the music."), QStringLiteral("Extend staves and music to fill the plate."),
        QStringLiteral("Extend staves and reflow music.")};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QRadioButton(captions[i], box);
        b->setObjectName(QStringLiteral("rbChoice%1").arg(i));
        group->addButton(b, i);
        boxlayout->addWidget(b);
        choices[size_t(i)] = b;
    }
    QHBoxLayout *buttons = okcancelrow(this, QStringLiteral("&Cancel"), bbOK, bbCancel, bbExplain);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(box);
    layout->addLayout(buttons);
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLayoutchange::showlayoutchange(int32_t oldwidth, int32_t need, int32_t newwidth)
{
    grows_ = newwidth > oldwidth;
    fits_ = newwidth >= need;
    if (grows_ && !fits_) {
        // The old layout already overspilled: grow as far as the music needs.
        newwidth = need;
        grows_ = newwidth > oldwidth;
        fits_ = true;
    }
    char text[200];
    if (grows_)
        std::snprintf(text, sizeof text,
                      "You have %d pixels more room on the paper available due to the reduced stave size or "
                      "increased 'plate' width.",
                      int(newwidth - oldwidth));
    else
        std::snprintf(text, sizeof text,
                      "You have %d pixels less room on the paper because you have reduced the 'plate' width or "
                      "increased the stave size.",
                      int(oldwidth - newwidth));
    Memo1->setPlainText(QString::fromLatin1(text) + QStringLiteral("\n\nYou have therefore a choice of what action "
                                                                   "to take with the music."));
    bool shown[5] = {true, true, true, true, true};
    if (grows_) {
        choices[1]->setText(QStringLiteral("Expand plate but not the stave widths."));
        choices[4]->setText(QStringLiteral("Extend staves and reflow music."));
    } else if (fits_) {
        choices[1]->setText(QStringLiteral("Reduce plate but keep the stave layouts."));
        shown[2] = shown[3] = shown[4] = false;
    } else {
        shown[1] = shown[2] = shown[3] = false;
        choices[4]->setText(QStringLiteral("Reduce staves and reflow music."));
    }
    for (int i = 0; i < 5; ++i) {
        choices[size_t(i)]->setVisible(shown[i]);
        choices[size_t(i)]->setEnabled(shown[i]);
    }
}

void TLayoutchange::setchosenaction(int code)
{
    if (code < 0 || code > 4) return;
    choices[size_t(code)]->setChecked(true);
    choices[size_t(code)]->setFocus();
}

int TLayoutchange::chosenaction() const
{
    for (int i = 0; i < 5; ++i)
        if (choices[size_t(i)]->isChecked()) return i;
    return -1;
}

void TLayoutchange::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    if (grows_) setchosenaction(1);
}

} // namespace sv
