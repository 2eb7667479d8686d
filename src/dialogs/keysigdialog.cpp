/*
 * Edits a key signature held as one number from -7 to 7, flats negative and sharps positive, shown
 * as a type group and a number group. The first show fills the groups from the selected objects
 * and leaves them empty when the keys differ. Clicks refresh the key name, and done() refuses OK
 * until isvalid() finds a complete choice.
 */
#include "dialogs/keysigdialog.h"

#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"
#include "services/textcodec.h"
#include "services/ui/radiogroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sv {

namespace {

// The string number of key 0, in the middle of the names: -7 is at 153 and 7 at 167.
constexpr int strkeynames = 160;

} // namespace

QString keyname(int key)
{
    if (key < -7 || key > 7) return {};
    return toqstring(loadstr(strkeynames + key));
}


TKeysigDialog::TKeysigDialog(const Tscore &score, const Tsession &session, QWidget *parent)
    : TAttributeDialog(okkeysig, score, session, parent)
{
    setObjectName(QStringLiteral("TKeysigDialog"));
    setWindowTitle(QStringLiteral("Key Signature"));
    rgtype = new TRadioGroup(QStringLiteral(" Type "), this);
    rgtype->setObjectName(QStringLiteral("rgtype"));
    rgtype->additem(QStringLiteral("&Flats"));
    rgtype->additem(QStringLiteral("&Sharps"));
    rgnumber = new TRadioGroup(QStringLiteral(" Number "), this);
    rgnumber->setObjectName(QStringLiteral("rgnumber"));
    for (int n = 0; n <= 7; ++n) rgnumber->additem(QStringLiteral("&%1").arg(n));
    rgnumber->setcolumns(2);
    cbnats = new QCheckBox(QStringLiteral("With cancelling naturals"), this);
    cbnats->setObjectName(QStringLiteral("cbnats"));
    edKey = new QLineEdit(this);
    edKey->setObjectName(QStringLiteral("edKey"));
    edKey->setReadOnly(true);
    auto *keylabel = new QLabel(QStringLiteral("Key"), this);
    keylabel->setBuddy(edKey);

    connect(rgtype, &TRadioGroup::itemclicked, this, [this] { showkeyname(); });
    connect(rgnumber, &TRadioGroup::itemclicked, this, [this](int i) {
        // Without sharps or flats there is no type, so its choice is cleared.
        if (i == 0) rgtype->setitemindex(-1);
        showkeyname();
    });

    makeguidebutton(QStringLiteral("Access Good Notation Guide"));
    bbGuide->setText(QStringLiteral("&Guide"));
    makeokcancel(this, bbOK, bbCancel, QStringLiteral("&OK"), true);
    makeexplainbutton();

    auto *left = new QVBoxLayout;
    left->addWidget(rgtype);
    left->addWidget(cbnats);
    left->addWidget(keylabel);
    left->addWidget(edKey);
    left->addStretch();
    auto *groups = new QHBoxLayout;
    groups->addLayout(left);
    groups->addWidget(rgnumber);
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttonrow({bbGuide, bbExplain}, {bbOK, bbCancel}));
    resize(349, 252);
}

// Flats with 3 give -3. An empty group also gives 0, the same as a real key of 0, so isvalid() has
// to be asked before the value is used.
int TKeysigDialog::keysignature() const
{
    const int n = std::max(0, rgnumber->itemindex());
    switch (rgtype->itemindex()) {
    case 0: return -n;
    case 1: return n;
    default: return 0;
    }
}

// -3 selects type 0 and number 3; 0 leaves the type empty. A value out of range leaves the dialog
// unchanged.
void TKeysigDialog::setkeysignature(int key)
{
    if (key < -7 || key > 7) return;
    rgtype->setitemindex(key < 0 ? 0 : key > 0 ? 1 : -1);
    rgnumber->setitemindex(key < 0 ? -key : key);
    showkeyname();
}

// Keys that differ leave both groups empty; a type chosen then without a
// number would turn every key into C major.
bool TKeysigDialog::isvalid() const
{
    // A number is needed in each case, a type only when the number is not 0.
    return rgnumber->itemindex() >= 0 && (rgtype->itemindex() >= 0 || rgnumber->itemindex() == 0);
}

bool TKeysigDialog::cancelnaturals() const { return cbnats->isChecked(); }

void TKeysigDialog::setcancelnaturals(bool on) { cbnats->setChecked(on); }

void TKeysigDialog::showkeyname() { edKey->setText(keyname(keysignature())); }

// Selected objects are counted from 1. The first supplies the values and the others are compared
// with it; those that are not key signatures are skipped.
void TKeysigDialog::FormActivate()
{
    Tobjectrecord first, o;
    if (session().selectioncount < 1 || !getselectedobject(score(), session(), 1, first)) return;
    setcancelnaturals(first.keysig.nat);
    bool differ = false;
    for (int32_t i = 2; i <= session().selectioncount; ++i) {
        if (!getselectedobject(score(), session(), i, o) || o.typ != okkeysig) continue;
        if (o.keysig.ks != first.keysig.ks) {
            differ = true;
            break;
        }
        // One key signature without naturals is enough to clear the box.
        if (!o.keysig.nat) setcancelnaturals(false);
    }
    if (differ) {
        // Empty groups make isvalid() fail, so OK cannot give all the objects one key until the
        // user has chosen it.
        rgtype->setitemindex(-1);
        rgnumber->setitemindex(-1);
        edKey->clear();
    } else {
        setkeysignature(first.keysig.ks);
    }
}

// Returning without the base call keeps the dialog open. Any result other than Accepted passes
// unchecked, so cancelling works with empty groups.
void TKeysigDialog::done(int result)
{
    if (result == QDialog::Accepted && !isvalid()) {
        if (rgnumber->itemindex() < 0) {
            showmessagebox("Key signature", "Please choose the number of sharps or flats.", mterror, mbok);
            return;
        }
        // Reached only with a number from 1 to 7 and no type, as 0 is valid by itself; the number
        // takes the place of %d.
        std::string text = loadstr(msgsharpsorflats);
        if (const size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(rgnumber->itemindex()));
        showmessagebox("Key signature", text, mterror, mbok);
        return;
    }
    TAttributeDialog::done(result);
}

void TKeysigDialog::showEvent(QShowEvent *event)
{
    TAttributeDialog::showEvent(event);
    // Filled once only, so a later show keeps what the user has set.
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
    bbOK->setFocus();
}

} // namespace sv
