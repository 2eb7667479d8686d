// "Scorevane Template Selection": the templates of the catalogue by title;
// pick one, delete one, start without one, or build the first system of
// the new score with the system wizard.
#pragma once

#include "services/ui/dialogkit.h"

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace sv {

struct Tscore;
class TSysWizdialog;

class TTemplateSelect : public TKitDialog {
public:
    // A score built with the wizard goes into score.
    explicit TTemplateSelect(Tscore &score, QWidget *parent = nullptr);

    void setwizardbutton(bool flag);
    void FormActivate();
    void bbdeleteClick();
    void bbWizardClick();
    void Image2DblClick();

    // The wizard the Build Wizard button shows; tests give their own.
    std::function<std::unique_ptr<TSysWizdialog>()> makewizard;
    // The spacing a wizard-built score starts with.
    uint8_t spacing = 3;

    QListWidget *lbdescription;
    QPushButton *bbexplain, *bbdelete, *bbWizard, *bbnotemplate, *bbok;
    QLabel *picture;

private:
    Tscore &score_;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A double click on the picture.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace sv
