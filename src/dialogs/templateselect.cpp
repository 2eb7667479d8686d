/*
 * Offers the templates in templatelist and reports the outcome as the dialog's result: 1 for the
 * selected template, 2 for Escape, 3 for going on without one. Row i of the list box must stand
 * for templatelist[i], since deletion finds its entry by row; FormActivate() sets up that match
 * and has to run after each change to the list. The wizard button is a side path that builds
 * staves straight into the score and then ends with 3 as well.
 */
#include "dialogs/templateselect.h"

#include "dialogs/systemwizarddialog.h"
#include "documents/templates.h"
#include "layout/wizardscore.h"
#include "model/common.h"
#include "services/library1.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"
#include "services/ui/explainhelp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace sv {


TTemplateSelect::TTemplateSelect(Tscore &score, QWidget *parent) : TKitDialog(parent), score_(score)
{
    setWindowTitle(QStringLiteral("Scorevane Template Selection"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Available templates")));
    lbdescription = new QListWidget;
    left->addWidget(lbdescription);
    layout->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    picture = new QLabel;
    QImage image(80, 100, QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        p.drawRect(10, 10, 60, 80);
        for (int y = 25; y <= 75; y += 5) p.drawLine(16, y, 64, y);
    }
    picture->setPixmap(QPixmap::fromImage(image));
    // A QLabel has no double-click signal, so the form watches the label's events instead.
    picture->installEventFilter(this);
    right->addWidget(picture);
    bbexplain = makeexplainbutton(this);
    bbdelete = new QPushButton(QStringLiteral("&Delete"));
    bbWizard = new QPushButton(QStringLiteral("Build &Wizard"));
    bbnotemplate = new QPushButton(QStringLiteral("&No template"));
    bbok = new QPushButton(QStringLiteral("&OK"));
    bbok->setDefault(true);
    for (QPushButton *b : {bbexplain, bbdelete, bbWizard, bbnotemplate, bbok}) right->addWidget(b);
    layout->addLayout(right);
    connect(bbok, &QPushButton::clicked, this, [this] { done(1); });
    connect(bbnotemplate, &QPushButton::clicked, this, [this] { done(3); });
    connect(bbdelete, &QPushButton::clicked, this, [this] { bbdeleteClick(); });
    connect(bbWizard, &QPushButton::clicked, this, [this] { bbWizardClick(); });
    connect(lbdescription, &QListWidget::itemDoubleClicked, this, [this] { done(1); });
    // The score being built has no cursor yet.
    makewizard = [this] { return std::make_unique<TSysWizdialog>(score_, 0); };
    setMinimumSize(551, 421);
    setwizardbutton(true);
}

void TTemplateSelect::setwizardbutton(bool flag)
{
    bbWizard->setVisible(flag);
    bbWizard->setEnabled(flag);
}

void TTemplateSelect::showEvent(QShowEvent *event)
{
    TKitDialog::showEvent(event);
    FormActivate();
}

// Sorts the raw catalogue lines, not the titles taken from them, so the order shown follows the
// lines. The first row becomes current again whenever this runs; an empty list leaves no current
// row.
void TTemplateSelect::FormActivate()
{
    std::sort(templatelist.begin(), templatelist.end());
    lbdescription->clear();
    for (const std::string &line : templatelist) lbdescription->addItem(toqstring(templatetitle(line)));
    if (lbdescription->count() > 0) lbdescription->setCurrentRow(0);
}

void TTemplateSelect::keyPressEvent(QKeyEvent *event)
{
    // Handled before the base class, because QDialog would answer Escape with reject() and its
    // result 0, not 2.
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    TKitDialog::keyPressEvent(event);
}

void TTemplateSelect::resizeEvent(QResizeEvent *event) { TKitDialog::resizeEvent(event); }

void TTemplateSelect::bbdeleteClick()
{
    const int i = lbdescription->currentRow();
    // Covers an empty list, where the current row is -1.
    if (i < 0 || i >= int(templatelist.size())) return;
    const std::string line = templatelist[size_t(i)];
    const std::string title = templatetitle(line);
    // Only a plain Yes goes on; any other answer leaves the file and the list alone.
    if (showmessagebox("Template deletion", "About to delete template \"" + title + "\". Are you sure?",
                       mtconfirmation, mbyes | mbno) != mryes)
        return;
    const std::string path = templatepath(line);
    std::error_code error;
    // With an error code, remove() reports failure by returning false and does not throw. It also
    // returns false for a file that no longer exists, so that case ends in the same message and
    // the entry stays.
    if (path.empty() || !std::filesystem::remove(path, error)) {
        showinfomessage("File \"" + path + "\" cannot be deleted. Maybe it is marked Read Only or in use by another "
                        "user?");
        return;
    }
    templatelist.erase(templatelist.begin() + i);
    // The rebuilt catalogue comes in the folder's order; sorted again, the
    // list box's rows and the list the caller reads agree.
    listtemplates();
    FormActivate();
    lbdescription->update();
}

// Starts the wizard on a single default stave with five lines, no clef and bar numbers on. The
// stave count is set before stave 1 is filled in, and the wizard object lives until this method
// returns, as its staves are still read after its window has closed.
void TTemplateSelect::bbWizardClick()
{
    std::unique_ptr<TSysWizdialog> wizard = makewizard();
    wizard->setstartonbuild(true);
    wizard->setstavecount(1);
    wizard->setsourcechoice(0);
    Twizardstave st;
    st.name = wizarddefaultname(1);
    st.clef = clefnone;
    st.linecount = 5;
    st.barnumbers = true;
    st.instrumentup = st.instrumentdown = 0;
    wizard->setwizardstave(1, st);
    wizard->showstave(1);
    wizard->showmodal();
    // Any other way out of the wizard leaves the score as it was and this dialog open for another
    // choice.
    if (wizard->operation != wizoperationfinished) return;
    buildwizardscore(score_, *wizard, spacing);
    // The same result as "No template": the staves are already in the score.
    done(3);
}

// Takes only double clicks on the picture; everything else goes to the base class.
bool TTemplateSelect::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == picture && event->type() == QEvent::MouseButtonDblClick) {
        Image2DblClick();
        return true;
    }
    return TKitDialog::eventFilter(watched, event);
}

void TTemplateSelect::Image2DblClick() { showinfomessage("Milk chocolate or plain, filled or empty?"); }

} // namespace sv
