/*
 * Builds a dialog that offers up to five answers to a change of plate width and shows a before and
 * after picture for each. showlayoutchange takes the widths, reduces them to two facts, grows_ and
 * fits_, and from these picks the message, the captions and the choices on offer. It has to run
 * before the dialog is shown, because showEvent and showpictures read those two flags. Button ids,
 * indexes into choices, action codes and picture numbers share one range, 0 to 4, so reordering
 * the buttons changes what chosenaction returns.
 */
#include "dialogs/layoutchange.h"

#include "dialogs/buttonrow.h"
#include "platform/resources.h"
#include "services/terminology.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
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
        // The id is the action code that chosenaction returns, and idToggled hands it to
        // showpictures.
        group->addButton(b, i);
        boxlayout->addWidget(b);
        choices[size_t(i)] = b;
    }
    Image0 = new QLabel(this);
    Image0->setObjectName(QStringLiteral("Image0"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    auto *arrow = new QLabel(QStringLiteral("\u2192"), this);
    QFont big = arrow->font();
    big.setPointSize(big.pointSize() * 2);
    arrow->setFont(big);
    auto *pictures = new QHBoxLayout;
    pictures->addStretch();
    pictures->addWidget(Image0);
    pictures->addWidget(arrow);
    pictures->addWidget(Image1);
    pictures->addStretch();
    QHBoxLayout *buttons = okcancelrow(this, QStringLiteral("&Cancel"), bbOK, bbCancel, bbExplain);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(pictures);
    layout->addWidget(box);
    layout->addLayout(buttons);
    // A choice made from code shows its pictures as a click does.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // In an exclusive group one change toggles two buttons; the one going off is ignored, so
        // its pictures can't replace those of the new choice.
        if (on) showpictures(id);
    });
    connect(bbOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLayoutchange::showlayoutchange(int32_t oldwidth, int32_t need, int32_t newwidth)
{
    grows_ = newwidth > oldwidth;
    fits_ = newwidth >= need;
    // With an old width of 600, a need of 700 and a new width of 650, newwidth becomes 700 and the
    // message offers 100 pixels more, not 50. grows_ stays true, since need is then above oldwidth
    // too.
    if (grows_ && !fits_) {
        // The old layout already overspilled: grow as far as the music needs.
        newwidth = need;
        grows_ = newwidth > oldwidth;
        fits_ = true;
    }
    char text[200];
    // Equal widths take the second branch and report 0 pixels less.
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
    // Starts from all five on each call, so that a second call brings back choices an earlier one
    // hid.
    bool shown[5] = {true, true, true, true, true};
    if (grows_) {
        choices[1]->setText(QStringLiteral("Expand plate but not the stave widths."));
        choices[4]->setText(QStringLiteral("Extend staves and reflow music."));
    } else if (fits_) {
        choices[1]->setText(QStringLiteral("Reduce plate but keep the stave layouts."));
        shown[2] = shown[3] = shown[4] = false;
    } else {
        // Music that no longer fits leaves two answers: abandon (0) or reflow (4).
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

void TLayoutchange::showpictures(int choice)
{
    int first = 0, second = 0;
    // Abandon shows the same picture on both sides: 4 when the music does not fit, 0 when the
    // plate grows, otherwise 1.
    if (choice == 0)
        first = second = !fits_ ? 4 : grows_ ? 0 : 1;
    else if (grows_)
        second = choice;
    else
        first = choice;
    Image0->setPixmap(QPixmap::fromImage(bitmapresource("bmreflow" + std::to_string(first))));
    Image1->setPixmap(QPixmap::fromImage(bitmapresource("bmreflow" + std::to_string(second))));
}

void TLayoutchange::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    showpictures(0);
    // Only a growing plate gets a choice made for it, and it gets it at each show. showpictures(1)
    // is called as well because a button that is already checked sends no toggle.
    if (grows_) {
        setchosenaction(1);
        showpictures(1);
    }
}

} // namespace sv
