// The help window: the program's own HTML help pages (compiled in) shown in
// a browser window of the program, each topic number an anchor of its page.
#pragma once

#include "services/helprouter.h"

#include <QString>

class QTextBrowser;
class QWidget;

namespace sv {

class THelpBrowser : public Thelpviewer {
public:
    THelpBrowser();
    ~THelpBrowser() override;

    bool htmlhelp(const std::string &file, int command, int32_t data) override;
    bool textpopup(int x, int y, const std::string &text, int32_t context, const std::string &file) override;
    void cursorposition(int &x, int &y) override;

    // The window (made on first use) and what it shows.
    QWidget *window() const;
    QString page() const { return page_; }
    QString anchor() const { return anchor_; }
    QString title() const;

private:
    QString page_, anchor_;
    QTextBrowser *browser_ = nullptr;
    QWidget *window_ = nullptr;
    void show(const QString &page, const QString &anchor);
};

// The resource page of a help file name ("quenby8.chm" and the like), or
// empty when the program has no such page.
QString helppageof(const std::string &file);
// The heading of a topic anchor of a page ("" when it has none).
QString helptopicheading(const QString &page, const QString &anchor);
// The pop-up text of a topic number ("" when there is none).
QString popuptext(int32_t context);

// The help topic F1 opens for a window (0: the contents).
int32_t windowhelpcontext(const QWidget *window);
// F1 anywhere in the program: the topic of the active window, else the contents.
void installf1help();

} // namespace sv
