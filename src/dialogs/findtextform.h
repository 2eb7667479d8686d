// "Find Text": a small tool window that stays open while the user works and
// finds, stave after stave, the next simple or full text holding a typed
// string.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace sv {

struct Tscore;

// The first text from object fromobject of stave from to the end of the
// score holding search: simple and full texts, each in its own piece only
// (continuation pieces and the texts of stave 0 are not searched), hard
// spaces read as spaces; without casesensitive both sides upper-cased. An
// empty search finds nothing.
bool findtextobject(const Tscore &score, const std::string &search, bool casesensitive, uint16_t from,
                    int fromobject, uint16_t &stave, int &object);

class Tformfind1 : public TKitDialog {
    Q_OBJECT
public:
    explicit Tformfind1(QWidget *parent = nullptr);

    QGroupBox *gbwhat = nullptr;
    QLineEdit *edText = nullptr;
    QCheckBox *cbcase = nullptr;
    QPushButton *butFind = nullptr, *butAbort = nullptr;

    std::string searchtext() const;
    void setsearchtext(const std::string &text);
    bool casesensitive() const;
    // Find first starts at stave 1, Find next after the cursor stave.
    bool findfirst() const { return findfirst_; }
    void setfindfirst(bool first);

    // Finds the next text holding search (from stave 1 when first) and
    // shows it: its page, its stave as the cursor stave, the object in
    // view; false when there is none. The window that opened the search
    // sets it.
    std::function<bool(const std::string &search, bool casesensitive, bool first)> findnext;

    void butFindClick();

private:
    bool findfirst_ = true;
};

// The one window, made when first asked for; it lives until the program ends.
Tformfind1 &formfind1();

} // namespace sv
