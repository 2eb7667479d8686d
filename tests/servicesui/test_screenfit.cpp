#include "services/ui/dialogkit.h"
#include "services/ui/messageform.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

TEST(ScreenFit, AFrameIsCutToTheAreaAndMovedInsideIt)
{
    const QRect area(0, 0, 1024, 768);
    struct Case {
        QRect frame, fitted;
    } cases[] = {
        {{100, 50, 400, 300}, {100, 50, 400, 300}},    // fits where it is
        {{900, 600, 400, 300}, {624, 468, 400, 300}},  // off the right and bottom corner
        {{-30, -20, 400, 300}, {0, 0, 400, 300}},      // off the top left
        {{90, -18, 845, 804}, {90, 0, 845, 768}},      // taller than the screen
        {{-10, 10, 1500, 900}, {0, 0, 1024, 768}},     // larger both ways
    };
    for (const Case &c : cases) EXPECT_EQ(sv::fittedframe(c.frame, area), c.fitted) << c.frame.x() << "," << c.frame.y();
    EXPECT_EQ(sv::fittedframe({10, 10, 100, 100}, {1024, 0, 800, 600}), QRect(1024, 10, 100, 100))
        << "a second screen to the right";
}

// A dialog of many rows, its buttons at the bottom.
struct Talldialog {
    QDialog dialog;
    QPushButton *ok = nullptr;
    explicit Talldialog(int rows)
    {
        auto *layout = new QVBoxLayout(&dialog);
        for (int i = 0; i < rows; ++i) {
            auto *l = new QLabel(QStringLiteral("Option %1").arg(i), &dialog);
            l->setMinimumHeight(30);
            layout->addWidget(l);
        }
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        layout->addWidget(ok);
    }
};

TEST(ScreenFit, ADialogTallerThanTheScreenScrollsAndStaysOnIt)
{
    const QRect area(0, 0, 1024, 768);
    const QMargins frame(2, 24, 2, 2);
    Talldialog tall(30);
    tall.dialog.adjustSize();
    ASSERT_GT(tall.dialog.height(), 768);
    tall.dialog.move(100, 40);
    sv::fitwindow(&tall.dialog, area, frame);
    const QRect outer(tall.dialog.pos(), tall.dialog.size().grownBy(frame));
    EXPECT_TRUE(area.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
    auto *scroll = tall.ok->parentWidget() ? qobject_cast<QScrollArea *>(tall.ok->parentWidget()->parentWidget()->parentWidget()) : nullptr;
    ASSERT_NE(scroll, nullptr) << "the buttons are reached by scrolling";
    EXPECT_EQ(tall.ok->window(), &tall.dialog);

    // Fitting again wraps nothing twice.
    sv::fitwindow(&tall.dialog, area, frame);
    EXPECT_EQ(tall.dialog.findChildren<QScrollArea *>().size(), 1);

    // A dialog that fits keeps its layout and size, moved inside.
    Talldialog small(3);
    small.dialog.adjustSize();
    const QSize size = small.dialog.size();
    small.dialog.move(1000, 700);
    sv::fitwindow(&small.dialog, area, frame);
    EXPECT_TRUE(small.dialog.findChildren<QScrollArea *>().empty());
    EXPECT_EQ(small.dialog.size(), size);
    EXPECT_TRUE(area.contains(QRect(small.dialog.pos(), size.grownBy(frame))));
}

// Shown through the application's filter, on the screen the tests have.
TEST(ScreenFit, EveryDialogShownFitsItsScreen)
{
    sv::fitwindowsonshow();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    Talldialog tall(area.height() / 30 + 5);
    tall.dialog.show();
    EXPECT_TRUE(area.contains(tall.dialog.frameGeometry()))
        << tall.dialog.x() << "," << tall.dialog.y() << " " << tall.dialog.frameGeometry().width() << "x"
        << tall.dialog.frameGeometry().height() << " on "
        << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    EXPECT_EQ(tall.dialog.findChildren<QScrollArea *>().size(), 1);
    tall.dialog.hide();
}

// The toolkit centres a dialog on its parent only when nobody moved it; the
// screen fit moves every dialog, so it must do the centring itself.
TEST(ScreenFit, ADialogNobodyPlacedOpensCentredOnItsOwner)
{
    sv::fitwindowsonshow();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(area.x() + area.width() / 3, area.y() + area.height() / 4, area.width() / 2, area.height() / 2);
    owner.show();
    const QPoint centre = owner.frameGeometry().center();
    auto nearcentre = [&](const QWidget &w) {
        return (w.frameGeometry().center() - centre).manhattanLength() <= 4;
    };

    Talldialog child(3);
    child.dialog.setParent(&owner, Qt::Dialog);
    child.dialog.show();
    EXPECT_TRUE(nearcentre(child.dialog)) << "a child dialog at " << child.dialog.x() << "," << child.dialog.y();
    child.dialog.hide();

    // A box with no parent centres on the main window.
    QWidget *const mainbefore = sv::mainformwidget;
    sv::mainformwidget = &owner;
    Talldialog orphan(3);
    orphan.dialog.show();
    EXPECT_TRUE(nearcentre(orphan.dialog)) << "a dialog without a parent at " << orphan.dialog.x() << ","
                                           << orphan.dialog.y();
    orphan.dialog.hide();
    sv::mainformwidget = mainbefore;

    // One the program placed stays where it was put.
    Talldialog placed(3);
    placed.dialog.setParent(&owner, Qt::Dialog);
    placed.dialog.move(area.x() + 5, area.y() + 5);
    placed.dialog.show();
    EXPECT_EQ(placed.dialog.pos(), QPoint(area.x() + 5, area.y() + 5));
    placed.dialog.hide();
}

} // namespace
