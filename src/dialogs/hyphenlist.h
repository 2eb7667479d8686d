// The hyphenation check: the lyric words of a range of staves looked up in
// the hyphenation word list, the doubtful ones listed, and the ones ticked
// handed back for the window to correct.
#pragma once

#include "services/ui/dialogkit.h"

#include <cstdint>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace sv {

struct Tscore;
struct Tstaverecord;

// The syllables of a hyphenated word; leading and repeated hyphens give none.
std::vector<std::string> hyphensyllables(const std::string &word);

// One word to correct: as found on the stave and as it should be split,
// and the y of its line of lyrics.
struct Thyphenfix {
    int stave = 0;
    std::string found, shouldbe;
    int32_t line = 0;
    bool operator==(const Thyphenfix &) const = default;
    // Syllables are replaced one for one: a split into another number of
    // syllables cannot be made.
    bool applies() const;
};

// One line of lyrics of a stave, its syllables and hyphens in stave order,
// each with the object it comes from. A syllable typed with its hyphen
// ("eve-") gives the syllable and a hyphen of that same object.
struct Tlyricitem {
    std::string text;
    int object = 0;
    bool ownhyphen = false;
};
struct Tlyricline {
    int32_t y = 0;
    std::vector<Tlyricitem> items;
};
// The lines in the order their first syllables come on the stave.
std::vector<Tlyricline> lyriclines(const Tstaverecord &r);

// The suggestion with the letters of the word as found in their own case.
std::string keepcase(const std::string &found, const std::string &suggestion);

// The words of one line of syllables: double hyphens dropped, syllables
// joined across their hyphens, empty items removed.
std::vector<std::string> joinlyricwords(std::vector<std::string> items);

class Tformhyphenlist : public TKitDialog {
    Q_OBJECT
public:
    Tformhyphenlist(const Tscore &score, uint16_t first, uint16_t last, QWidget *parent = nullptr);

    // Rows are numbered from 1.
    bool correctrow(int row) const;
    int problemcount() const { return count_; }
    int rowstave(int row) const;
    std::string rowfound(int row) const;
    std::string rowshouldbe(int row) const;
    void setcorrectrow(int row, bool correct);
    void setproblemcount(int count);
    void setrowstave(int row, int stave);
    void setrowfound(int row, const std::string &text);
    void setrowshouldbe(int row, const std::string &text);
    // The y of the row's line of lyrics.
    int32_t rowline(int row) const;
    void addproblem(int stave, const std::string &found, const std::string &suggestion, int32_t line = 0);
    void checkrange(uint16_t first, uint16_t last);
    // A click on a cell of the grid (row from 1).
    void gridclick(int row, int column);
    // The rows marked Yes, the words to correct.
    std::vector<Thyphenfix> corrections() const;

    QProgressBar *gProgress = nullptr;
    QGroupBox *errorsgroup = nullptr;
    QLabel *labtotal = nullptr, *labnoerrors = nullptr;
    QTableWidget *sgErrors = nullptr;
    QPushButton *butAll = nullptr, *butNone = nullptr, *butStop = nullptr, *butCorrect = nullptr,
                *butFinished = nullptr, *butExplain = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setcell(int row, int column, const std::string &text);
    std::string cell(int row, int column) const;
    const Tscore &score_;
    uint16_t first_, last_;
    int count_ = 0;
    bool stop_ = false, activated_ = false;
};

} // namespace sv
