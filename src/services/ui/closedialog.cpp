/*
 * Builds a three-way question: a white panel with heading and text above a row of buttons. Each
 * button ends the dialog with a different result, and the caller acts on that result; nothing is
 * saved or closed here.
 */
#include "services/ui/closedialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

TCloseDlg::TCloseDlg(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Scorevane Closing Score"));
    auto *layout = new QVBoxLayout(this);
    // A plain widget, not a frame: the panel stays white under the dialog colours.
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    // Black text is set along with the white, since the labels inherit the panel's palette and a
    // light text colour from the desktop theme would vanish.
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);
    auto *inside = new QVBoxLayout(panel);
    heading = new QLabel(QStringLiteral("Warning"), panel);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    text = new QLabel(QStringLiteral("Current score has not been saved.\nDo you wish to save it?"), panel);
    inside->addWidget(heading);
    inside->addWidget(text);
    layout->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    yes = new QPushButton(QStringLiteral("&Yes"), this);
    no = new QPushButton(QStringLiteral("&No"), this);
    dontclose = new QPushButton(QStringLiteral("&Don't close"), this);
    yes->setDefault(true);
    yes->setAutoDefault(true);
    for (QPushButton *b : {yes, no, dontclose}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    // No needs a result of its own: accept gives 1 and reject 0, so 900 cannot be mistaken for
    // either.
    connect(no, &QPushButton::clicked, this, [this] { done(closewithoutsaving); });
    // Escape and the title bar's close button reject, as Don't close does.
    connect(dontclose, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace sv
