// The ABC import window: the chosen tune's text to edit, with the stave size
// that fits its widest line and the reflow of its bars.
#pragma once


#include "services/ui/dialogkit.h"

#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSpinBox;
class QCheckBox;

namespace sv {

class Tabcshow : public TKitDialog {
    Q_OBJECT
public:
    explicit Tabcshow(QWidget *parent = nullptr);
    // Closed with "&Abort".
    static constexpr int abortresult = 3;

    std::string tunetitle() const { return title_; }
    void settunetitle(const std::string &title);
    void settunebook(const std::string &path);
    void settunenumber(const std::string &number);
    double stavesize() const;
    void setstavesize(double inches);
    int density() const;
    char chordcharacter() const;
    bool tildemeansroll() const;
    char forcedendline() const;
    std::vector<std::string> textlines() const;

    // What activation does: the tune's text from the book, then the estimate.
    void filltext();
    void reflow();
    void saveas();

    QPlainTextEdit *memo = nullptr;
    QLineEdit *edstavesz = nullptr;
    QButtonGroup *rgDensity = nullptr, *rgchords = nullptr, *rgtwid = nullptr, *rgeol = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void estimate();
    void updatecompilation();
    void sizeedited();
    QLabel *labname_ = nullptr, *labcompilation_ = nullptr;
    std::string title_, book_, number_;
    double size_ = 0;
    QString shownsize_;
    bool changesenabled_ = false;
};

} // namespace sv
