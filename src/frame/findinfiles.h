// "Find Text in Files": searches a folder tree (or whole file systems) for
// score files whose texts hold a string, lists them while it searches, and
// hands the file the user picks back to be opened.
#pragma once

#include "services/ui/dialogkit.h"

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QFileSystemModel;
class QTimer;
class QTreeView;
class QWidget;

namespace sv {

// The places offered: each mounted file system's root with its name.
struct Tsearchplace {
    QString root;
    QString entry;
    bool ready = true;
};
std::vector<Tsearchplace> listplaces();

class TFormfind2 : public TKitDialog {
    Q_OBJECT
public:
    explicit TFormfind2(QWidget *parent = nullptr);

    std::string chosenfile;
    // The places to choose from; tests give their own.
    void setplaces(const std::vector<Tsearchplace> &places);
    // The folder searched when one place is chosen.
    void setlocation(const QString &folder);
    QString location() const;

    QLineEdit *edText = nullptr;
    QCheckBox *cbCase = nullptr;
    QPushButton *bbFind = nullptr, *bbStop = nullptr, *bbLoad = nullptr, *bbAbort = nullptr, *bbExplain = nullptr;
    QLabel *impic = nullptr, *labwhere = nullptr, *labSearchLoc = nullptr, *labNomedia = nullptr;
    QListWidget *lbsource = nullptr, *lbfilesfound = nullptr;
    QWidget *Panel1 = nullptr;
    QTreeView *DirectoryListBox = nullptr;
    QLineEdit *edLookingin = nullptr;
    QLabel *Labtotal = nullptr, *Labfinished = nullptr;
    QTimer *timerspin = nullptr;

    void edTextChange();
    void bbFindClick();
    void bbStopClick();
    void bbAbortClick();
    void bbLoadClick();
    void lbfilesfoundClick();
    void lbsourceClick();
    void DirectoryListBoxClick();
    void timerspinTimer();
    void FormActivate();

    void runsearch(const QString &text, bool casesensitive);
    void searchlocation(const QString &folder, const QString &text, bool casesensitive);
    // False when the walk was stopped.
    bool searchfolder(const QString &folder, const QString &text, bool casesensitive);
    void setstopped(bool stopped);
    bool stopped() const { return stopped_; }
    // Runs after every file, for tests that stop a search half way.
    std::function<void(const QString &file)> afterfile;

    void reject() override { bbAbortClick(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setfoundcount(int n);
    void showexamining(const QString &text);
    void setendstate(const QString &text);
    void setbusycursors(bool busy);
    bool stopped_ = true;
    int found_ = 0;
    QFileSystemModel *folders_ = nullptr;
    std::vector<Tsearchplace> places_;
};

class TMainForm;
// The frame's File | Text Search item: the window runs, and a file chosen
// in it opens as the score.
void addtextsearchitem(TMainForm &form);
void miTextSearchClick(TMainForm &form);

// The globe's frame counter.
extern int globeframe;

} // namespace sv
