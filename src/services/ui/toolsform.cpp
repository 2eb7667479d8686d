/*
 * Builds the shape picker and records the choice. A click on a shape button reaches choose() with
 * the button's number, which stores shape and colour and ends the dialog as accepted; Cancel
 * rejects it and leaves both fields untouched. The colour buttons only decide which shapes are
 * enabled until then.
 */
#include "services/ui/toolsform.h"

#include "services/ui/explainhelp.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

TToolsform::TToolsform(QWidget *parent) : TKitDialog(parent)
{
    setWindowTitle(QStringLiteral("Miscellaneous shapes"));
    // The order fixes the shape numbers: even ones are outlines, odd ones their solid forms.
    // Number 5, Solid Ellipse, lands in row 2, column 1 of the grid.
    const char *captions[8] = {"&Rectangle", "S&olid Rectangle", "&Circle", "Solid C&ircle",
                               "&Ellipse",   "Solid E&llipse",   "&Square", "Solid S&quare"};
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    for (int k = 0; k < 8; ++k) {
        shapebuttons[size_t(k)] = new QPushButton(QString::fromLatin1(captions[k]), this);
        grid->addWidget(shapebuttons[size_t(k)], k / 2, k % 2);
        connect(shapebuttons[size_t(k)], &QPushButton::clicked, this, [this, k] { choose(k); });
    }
    layout->addLayout(grid);
    auto *group = new QGroupBox(QStringLiteral("Colour"), this);
    auto *gl = new QVBoxLayout(group);
    black = new QRadioButton(QStringLiteral("&Black"), group);
    white = new QRadioButton(QStringLiteral("&White (erase)"), group);
    black->setChecked(true);
    gl->addWidget(black);
    gl->addWidget(white);
    layout->addWidget(group);
    // The two radio buttons share a parent and so exclude each other; watching white alone catches
    // the change both ways.
    connect(white, &QRadioButton::toggled, this, [this] { colourchanged(); });
    auto *cancel = new QPushButton(QStringLiteral("C&ancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(cancel);
    row->addWidget(makeexplainbutton(this));
    layout->addLayout(row);
}

void TToolsform::choose(int k)
{
    shape = uint8_t(k);
    colour = white->isChecked() ? 1 : 0;
    done(QDialog::Accepted);
}

// Runs for black too, which enables the outline shapes 0, 2, 4 and 6 again.
void TToolsform::colourchanged()
{
    // White erases: only the solid shapes can be chosen.
    for (int k = 0; k < 8; k += 2) shapebuttons[size_t(k)]->setEnabled(!white->isChecked());
}

} // namespace sv
