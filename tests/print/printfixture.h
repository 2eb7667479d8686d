// A score of a few pages for the printing tests: a Letter page set-up, one
// stave a page, and on each page a solid box whose left edge moves right
// with the page number, so that a printed or exported page shows which page
// it is. Message boxes are scripted.
#pragma once

#include "../support/scoretest.h"
#include "model/common.h"
#include "model/presets.h"
#include "platform/canvas.h"
#include "platform/printer.h"
#include "print/bitmapoutput.h"
#include "print/pagerender.h"
#include "print/pdflib.h"
#include "render/draw.h"
#include "services/mydialoglib.h"
#include "services/pagedata.h"
#include "services/programstate.h"
#include "model/session.h"
#include "../support/scriptedhooks.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <string>

namespace svtest {

class PrintTest : public svtest::Scoretest {
protected:
    void SetUp() override
    {
        sv::ensureguiapplication();
        sv::initpresets();
        sv::resetscore(doc, session);
        sv::resetdrawstate();
        sv::resetprogramstate();
        session.editmode = session.previouseditmode = sv::emnothing;
        sv::resetpagedata();
        sv::resetpagerender();
        sv::resetbitmapoutput();
        sv::resetpdflib();
        sv::resetmydialoglib();
        sv::platform::resetprinters();
        sv::createstavezero(score);
        letter(0.5);
        sv::setstavescale(score, 0.27);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        sv::platform::resetprinters();
        sv::resetpagerender();
        sv::resetdrawstate();
        sv::resetprogramstate();
        session.editmode = session.previouseditmode = sv::emnothing;
        sv::resetpagedata();
        sv::resetscore(doc, session);
    }

    void letter(double margin)
    {
        score.pagesetup = sv::Tpagesetup{8.5, 11, margin, margin, margin, margin, 0, 0, 0, false, 0};
    }

    // Page p holds a stave with a box 20 x 30 page units at x = 20 p.
    void makepages(int pages)
    {
        for (int p = 1; p <= pages; ++p) {
            sv::Tstaverecord *r = sv::appendstave(score);
            r->sy = 100;
            r->lines = 5;
            r->pagen = static_cast<uint16_t>(p);
            sv::Tobjectrecord &o = r->objects[++r->nobj];
            sv::initobjectkind(o, sv::okdrawobject);
            o.x = static_cast<int16_t>(20 * p);
            o.y = 100;
            o.draw.dtyp = 2;
            o.draw.solid = true;
            o.draw.p1x = 20;
            o.draw.p1y = 30;
        }
        score.scorepagecount = static_cast<uint16_t>(pages);
    }

    std::string path(const char *name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // Runs a tool; its standard output, or the test fails when it is missing.
    static QByteArray run(const QString &program, const QStringList &args, int *exitcode = nullptr)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
        if (exitcode) *exitcode = p.exitCode();
        return p.readAllStandardOutput();
    }

    QTemporaryDir dir;
    Scriptedhooks hooks;
};

// The built-in PDF printer on Letter paper writing printed.pdf, and four
// pages.
class PrintRun : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        ASSERT_TRUE(sv::platform::selectprinter(sv::platform::pdfprintername));
        ASSERT_TRUE(sv::platform::setprinterpapersize(8.5, 11));
        sv::platform::setprinteroutputfile(path("printed.pdf"));
        makepages(4);
    }
    // The leftmost ink column of each page of the printed file at 24 dpi.
    std::vector<int> inkleftedges()
    {
        const QString file = QString::fromStdString(path("printed.pdf"));
        const QString prefix = QString::fromStdString(path("p"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("24"), QStringLiteral("-png"), file, prefix});
        const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        EXPECT_TRUE(m.hasMatch()) << info.toStdString();
        const int count = m.captured(1).toInt();
        std::vector<int> edges;
        for (int i = 1; i <= count; ++i) {
            QImage page(prefix + QStringLiteral("-%1.png").arg(i, count >= 10 ? 2 : 1, 10, QLatin1Char('0')));
            EXPECT_FALSE(page.isNull()) << i;
            int left = -1;
            for (int x = 0; x < page.width() && left < 0; ++x)
                for (int y = 0; y < page.height(); ++y)
                    if (qGray(page.pixel(x, y)) < 128) {
                        left = x;
                        break;
                    }
            edges.push_back(left);
        }
        return edges;
    }
    // The pages of the printed file, by the left edge of each page's box:
    // page p's box starts 0.5 inch (and the gutter) + 60 p / 355.56 inch in.
    std::vector<int> printedpages()
    {
        std::vector<int> pages;
        for (int left : inkleftedges()) {
            const double p = (left / 24.0 - 0.5 - score.pagesetup.gutm) * sv::printbitmapscale(score) / 60.0;
            pages.push_back(left < 0 ? 0 : static_cast<int>(p + 0.5));
        }
        return pages;
    }
};

} // namespace svtest
