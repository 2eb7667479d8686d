/*
 * Shows compiled-in help pages in one reusable window and works out which topic an F1 press means.
 * An application-wide key filter asks windowhelpcontext for a topic number and hands it to
 * helpcommand. On the viewer side, htmlhelp turns a file name and a command into a page and an
 * anchor, and show loads them. Headings are read straight from the page's HTML, both to test that
 * a topic exists and to build the window title.
 */
#include "services/ui/helpbrowser.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolTip>
#include <QVBoxLayout>

#include <map>

namespace sv {

namespace {

QString readresource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// F1 goes to the active window's topic.
class Tf1filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || key->isAutoRepeat()) return false;
        // The filter sits on the application, so a press can also arrive at objects that are not
        // widgets, such as a QWindow. Those pass through, and the widget's turn opens the help.
        if (!watched->isWidgetType()) return false;
        // A modal window blocks the others, so it decides the topic before the active window does.
        QWidget *w = QApplication::activeModalWidget();
        if (!w) w = QApplication::activeWindow();
        if (!w) return false;
        const int32_t context = windowhelpcontext(w);
        helpcommand(context ? helpcontext : helpcontents, context);
        return true;
    }
};

} // namespace

THelpBrowser::THelpBrowser() = default;

// window_ has no Qt parent, so it is deleted here and takes the browser and the layout with it.
THelpBrowser::~THelpBrowser() { delete window_; }

QWidget *THelpBrowser::window() const { return window_; }

QString helppageof(const std::string &file)
{
    const QString base = QFileInfo(QString::fromStdString(file)).completeBaseName().toLower();
    const QString page = QStringLiteral(":/resources/help/%1.html").arg(base);
    return QFile::exists(page) ? page : QString();
}

// The heading is the text from the empty anchor tag up to the next tag. An anchor followed
// directly by another tag gives an empty heading, which htmlhelp treats as a missing topic.
QString helptopicheading(const QString &page, const QString &anchor)
{
    const QString html = readresource(page);
    const QRegularExpression re(QStringLiteral("<a name=\"%1\"></a>([^<]*)<").arg(QRegularExpression::escape(anchor)));
    const QRegularExpressionMatch m = re.match(html);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString popuptext(int32_t context)
{
    const QString table = readresource(QStringLiteral(":/resources/help/popups.txt"));
    for (const QString &line : table.split(QLatin1Char('\n'))) {
        const int tab = line.indexOf(QLatin1Char('\t'));
        // tab > 0 skips lines that have no tab or nothing before it. The first line with the
        // number wins, and trimming drops a carriage return at the end.
        if (tab > 0 && line.left(tab).toInt() == context) return line.mid(tab + 1).trimmed();
    }
    return {};
}

void THelpBrowser::show(const QString &page, const QString &anchor)
{
    if (!window_) {
        window_ = new QWidget(nullptr, Qt::Window);
        window_->setObjectName(QStringLiteral("helpbrowser"));
        window_->resize(720, 560);
        browser_ = new QTextBrowser(window_);
        browser_->setObjectName(QStringLiteral("helptext"));
        browser_->setOpenLinks(true);
        auto *layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser_);
        QObject::connect(browser_, &QTextBrowser::sourceChanged, window_, [this](const QUrl &url) {
            anchor_ = url.fragment();
            window_->setWindowTitle(title());
        });
    }
    // Both fields are set before setSource, because the sourceChanged handler builds the title
    // from them.
    page_ = page;
    anchor_ = anchor;
    QUrl url(QStringLiteral("qrc") + page);
    if (!anchor.isEmpty()) url.setFragment(anchor);
    browser_->setSource(url);
    if (!anchor.isEmpty()) browser_->scrollToAnchor(anchor);
    window_->setWindowTitle(title());
    window_->show();
    window_->raise();
    window_->activateWindow();
}

QString THelpBrowser::title() const
{
    QString heading = helptopicheading(page_, anchor_.isEmpty() ? QStringLiteral("contents") : anchor_);
    const QString name = page_.contains(QLatin1String("notation")) ? QStringLiteral("Guide to good notation")
                                                                  : QStringLiteral("Scorevane Help");
    return heading.isEmpty() ? name : name + QStringLiteral(" - ") + heading;
}

// Returns true only when a page was put on show. Topic 5101 asks for the anchor t5101; if that has
// no heading, the page opens at its contents.
bool THelpBrowser::htmlhelp(const std::string &file, int command, int32_t data)
{
    if (command == hhcloseall) {
        if (window_) window_->hide();
        return false;
    }
    const QString page = helppageof(file);
    if (page.isEmpty()) return false;
    QString anchor;
    if (command == hhhelpcontext) {
        anchor = QStringLiteral("t%1").arg(data);
        if (helptopicheading(page, anchor).isEmpty()) anchor = QStringLiteral("contents");
    } else if (command == hhdisplayindex) anchor = QStringLiteral("index");
    else if (command == hhdisplaytoc) anchor = QStringLiteral("contents");
    else return false;
    show(page, anchor);
    return true;
}

bool THelpBrowser::textpopup(int x, int y, const std::string &text, int32_t context, const std::string &)
{
    const QString shown = text.empty() ? popuptext(context) : QString::fromStdString(text);
    if (shown.isEmpty()) return false;
    QToolTip::showText(QPoint(x, y), shown);
    return true;
}

void THelpBrowser::cursorposition(int &x, int &y)
{
    const QPoint p = QCursor::pos();
    x = p.x();
    y = p.y();
}

int32_t windowhelpcontext(const QWidget *window)
{
    if (!window) return 0;
    // Walks from the focused widget up to and including the window; the first non-zero helpcontext
    // property decides. A property that is not set reads as 0.
    if (QWidget *focus = window->focusWidget())
        for (QWidget *w = focus; w && w != window->parentWidget(); w = w->parentWidget())
            if (const int c = w->property("helpcontext").toInt()) return c;
    if (const int c = window->property("helpcontext").toInt()) return c;
    static const std::map<QString, int32_t> byclass = {
        {QStringLiteral("sv::TFormPrint"), 5101},   {QStringLiteral("sv::TReflow"), 5102},
        {QStringLiteral("sv::TAboutBox"), 5103},    {QStringLiteral("sv::TUserExplainform"), 5104},
        {QStringLiteral("sv::Ttitleerror"), 5105},  {QStringLiteral("sv::TToolsform"), 5106},
        {QStringLiteral("sv::TCloseDlg"), 5107},    {QStringLiteral("sv::TReportform"), 5108},
        {QStringLiteral("sv::TformProgress"), 5109}, {QStringLiteral("sv::TInfobox"), 5109},
        {QStringLiteral("sv::Tinfosimple"), 5109},  {QStringLiteral("sv::TPlayForm"), 5110},
        {QStringLiteral("sv::Tchooseform"), 5111},  {QStringLiteral("sv::TChangefont"), 5112},
        {QStringLiteral("sv::TselectRG"), 5113},    {QStringLiteral("sv::TTipsForm"), 5114},
        {QStringLiteral("sv::TFormfind2"), 5115},
    };
    // The lookup takes the exact class name, so a subclass with its own Q_OBJECT needs its own
    // entry. No entry gives 0, and F1 then opens the contents.
    const auto it = byclass.find(QString::fromLatin1(window->metaObject()->className()));
    return it == byclass.end() ? 0 : it->second;
}

void installf1help()
{
    // Kept across calls so that the filter is installed once. qApp must exist by then, and it owns
    // the filter.
    static Tf1filter *filter = nullptr;
    if (!filter) {
        filter = new Tf1filter(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace sv
