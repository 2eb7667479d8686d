/*
 * Lets the user choose between defining the header and the footer, and shows the size of both
 * margins. Each time the dialog is shown, the margins decide which choices are open, and OK is
 * enabled only once one is made. After mrok the caller asks headerchosen() or footerchosen();
 * Abort closes with mrabort.
 */
#include "dialogs/choosehf.h"

#include "dialogs/buttonrow.h"
#include "services/mydialoglib.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// Sizes come in inches; units 0 shows them so, and any other value converts to millimetres. With a
// point as decimal sign, 0.5 gives 0.500" or 12.70 mm. Shorter numbers are padded on the left to
// five characters.
QString spacetext(double inches, int units)
{
    const QLocale locale;
    return units == 0 ? locale.toString(inches, 'f', 3).rightJustified(5) + QLatin1Char('"')
                      : locale.toString(inches * 25.4, 'f', 2).rightJustified(5) + QStringLiteral(" mm");
}

} // namespace

TchooseHF::TchooseHF(const Tpagesetup &setup, int units, QWidget *parent) : TKitDialog(parent), setup_(setup)
{
    setObjectName(QStringLiteral("TchooseHF"));
    setWindowTitle(QStringLiteral("Headers and Footers"));
    // Returns the frame and passes the size label back through the reference, so that its name and
    // text can be set afterwards.
    auto panel = [this](const char *caption, QLabel *&size) {
        auto *p = new QFrame(this);
        p->setFrameShape(QFrame::Panel);
        p->setProperty("tag", 1);
        setwidgetcolour(p, 0xFFFFFF);
        auto *l = new QVBoxLayout(p);
        l->addWidget(new QLabel(QString::fromLatin1(caption), p));
        size = new QLabel(p);
        l->addWidget(size);
        return p;
    };
    auto *panels = new QHBoxLayout;
    panels->addWidget(panel("Header Size", labHeadersize));
    panels->addWidget(panel("Footer size", labFootersize));
    labHeadersize->setObjectName(QStringLiteral("labHeadersize"));
    labFootersize->setObjectName(QStringLiteral("labFootersize"));
    labHeadersize->setText(spacetext(setup.headm, units));
    labFootersize->setText(spacetext(setup.footm, units));

    auto *defining = new QGroupBox(QStringLiteral(" Defining "), this);
    auto *definelayout = new QVBoxLayout(defining);
    rbHeader = new QRadioButton(QStringLiteral("Define &Header"), defining);
    rbHeader->setObjectName(QStringLiteral("rbheader"));
    rbFooter = new QRadioButton(QStringLiteral("Define &Footer"), defining);
    rbFooter->setObjectName(QStringLiteral("rbfooter"));
    definelayout->addWidget(rbHeader);
    definelayout->addWidget(rbFooter);

    QHBoxLayout *buttons = okcancelrow(this, QStringLiteral("&Abort"), bbOK, bbAbort, bbExplain);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(panels);
    layout->addWidget(defining);
    layout->addLayout(buttons);

    // Only a click by the user arrives here; a choice preset in showEvent() emits no clicked
    // signal, so OK is updated there separately.
    for (QRadioButton *b : {rbHeader, rbFooter})
        connect(b, &QRadioButton::clicked, this, [this] { bbOK->setEnabled(true); });
    connect(bbOK, &QPushButton::clicked, this, [this] { done(mrok); });
    connect(bbAbort, &QPushButton::clicked, this, [this] { done(mrabort); });
    bbOK->setEnabled(false);
}

bool TchooseHF::headerchosen() const { return rbHeader->isChecked(); }
bool TchooseHF::footerchosen() const { return rbFooter->isChecked(); }

void TchooseHF::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    // A margin under 0.1 inch counts as absent. With a header of 0.5 and a footer of 0.05, only
    // the header can be chosen, and it is preselected with OK enabled. With both present nothing
    // is preselected, and with neither an error is shown and both choices stay disabled.
    const bool header = setup_.headm >= 0.1, footer = setup_.footm >= 0.1;
    rbHeader->setEnabled(header);
    rbFooter->setEnabled(footer);
    if (!header && !footer)
        showmessagebox("Header/footer setup problem",
                       "There are no (or no appreciable) header or footer margins to work with.\r\rAt the main "
                       "screen first select Page, Page Layout to create a header or footer margin over 0.1\" "
                       "(2.5mm)",
                       mterror, mbok);
    else if (header != footer)
        (header ? rbHeader : rbFooter)->setChecked(true);
    // Reads the buttons themselves, so a choice left from an earlier showing counts as well.
    bbOK->setEnabled(headerchosen() || footerchosen());
}

} // namespace sv
