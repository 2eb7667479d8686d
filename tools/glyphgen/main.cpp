// Draws the program's glyph pictures from the Emmentaler music font (Debian
// lilypond-fonts, SIL Open Font Licence 1.1) and writes them as one-bit PNG
// files, each symbol in the screen set (8 pixels per stave space, a 39 x 64
// cell with the object's position at (20, 32)) and in the "h" set for the
// page bitmap at three times that (117 x 192, position (59, 96)). Symbols
// the font lacks (letters, figured bass, boxes, lines) are drawn from the
// Liberation faces or from plain shapes.
//
// Usage: glyphgen OUTPUT-FOLDER [GLYPH-TABLE.inc]
// The table file (src/model/glyphmetrics.inc), when given, has its glyph box
// rows rewritten from the screen pictures; the rows that score files fix are
// kept as they are (the pictures are drawn to match them).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <optional>

namespace {

const char *const kFontDir = "/usr/share/lilypond/2.24.1/fonts";

QRawFont music;
QHash<QString, quint32> codes; // glyph name -> code point
double fontunit = 1.0;         // one pixel of `music` in stave spaces

bool loadmusicfont()
{
    const QString svg = QString::fromLatin1(kFontDir) + "/svg/emmentaler-20.svg";
    QFile f(svg);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(f.readAll());
    static const QRegularExpression re(
        QStringLiteral("glyph-name=\"([^\"]+)\"\\s+unicode=\"(&#x([0-9a-fA-F]+);|([^\"&]))\""));
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        quint32 code = m.captured(3).isEmpty() ? m.captured(4).at(0).unicode() : m.captured(3).toUInt(nullptr, 16);
        codes.insert(m.captured(1), code);
    }
    music.loadFromFile(QString::fromLatin1(kFontDir) + "/otf/emmentaler-20.otf", 100.0,
                       QFont::PreferNoHinting);
    if (!music.isValid()) return false;
    return true;
}

QPainterPath fontglyph(const QString &name)
{
    if (!codes.contains(name)) {
        std::fprintf(stderr, "glyphgen: no glyph %s\n", qPrintable(name));
        return {};
    }
    const char32_t c = codes.value(name);
    const QList<quint32> idx = music.glyphIndexesForString(QString::fromUcs4(&c, 1));
    if (idx.isEmpty()) return {};
    QPainterPath p = music.pathForGlyph(idx.first());
    return QTransform::fromScale(fontunit, fontunit).map(p);
}

double fontadvance(const QString &name)
{
    const char32_t c = codes.value(name);
    const QList<quint32> idx = music.glyphIndexesForString(QString::fromUcs4(&c, 1));
    if (idx.isEmpty()) return 0;
    return music.advancesForGlyphIndexes(idx).first().x() * fontunit;
}

// ---- building blocks, in stave spaces, y downwards, object position at 0

QPainterPath moved(const QPainterPath &p, double dx, double dy, double s = 1.0)
{
    QTransform t;
    t.translate(dx, dy);
    t.scale(s, s);
    return t.map(p);
}

// A font glyph with its origin at (dx, dy).
QPainterPath G(const QString &name, double dx = 0, double dy = 0, double s = 1.0)
{
    return moved(fontglyph(name), dx, dy, s);
}

// A font glyph centred across on cx, its origin line at dy.
QPainterPath Gc(const QString &name, double cx = 0, double dy = 0, double s = 1.0)
{
    const QPainterPath p = moved(fontglyph(name), 0, 0, s);
    return moved(p, cx - p.boundingRect().center().x(), dy);
}

// A font glyph centred on (cx, cy) both ways.
QPainterPath Gcc(const QString &name, double cx = 0, double cy = 0, double s = 1.0)
{
    const QPainterPath p = moved(fontglyph(name), 0, 0, s);
    return moved(p, cx - p.boundingRect().center().x(), cy - p.boundingRect().center().y());
}

QPainterPath box(double x1, double y1, double x2, double y2)
{
    QPainterPath p;
    p.addRect(QRectF(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2))));
    return p;
}

QPainterPath line(double x1, double y1, double x2, double y2, double t)
{
    QPainterPath p;
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
    QPainterPathStroker s;
    s.setWidth(t);
    s.setCapStyle(Qt::FlatCap);
    return s.createStroke(p);
}

QPainterPath ring(double cx, double cy, double r, double t)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r + t / 2, r + t / 2);
    QPainterPath inner;
    inner.addEllipse(QPointF(cx, cy), r - t / 2, r - t / 2);
    return p.subtracted(inner);
}

QPainterPath disc(double cx, double cy, double r)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

// Text in a Liberation face, `height` the em in spaces, centred on (cx, cy).
QPainterPath T(const QString &text, double height, double cx, double cy, bool bold = false, bool italic = false,
               const QString &family = QStringLiteral("Liberation Serif"))
{
    QFont f(family);
    f.setPixelSize(100);
    f.setBold(bold);
    f.setItalic(italic);
    QPainterPath p;
    p.addText(0, 0, f, text);
    p = QTransform::fromScale(height / 100.0, height / 100.0).map(p);
    const QRectF b = p.boundingRect();
    return moved(p, cx - b.center().x(), cy - b.center().y());
}

// Music-font text (dynamics, digits) laid out by advance, centred on cx with
// its baseline at y.
QPainterPath word(const QStringList &glyphs, double cx, double y, double s = 1.0)
{
    QPainterPath p;
    double x = 0;
    for (const QString &g : glyphs) {
        p.addPath(moved(fontglyph(g), x, 0));
        x += fontadvance(g);
    }
    p = moved(p, 0, 0, s);
    return moved(p, cx - p.boundingRect().center().x(), y);
}

const char *const digitnames[10] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};

// Time-signature figures, drawn at the size and place of the figure 4 whose
// box the start-up tables fix (11 x 13 pixels above the middle line).
QPainterPath timefigures(const QString &digits)
{
    const QRectF four = fontglyph(QStringLiteral("four")).boundingRect();
    const double sx = (11.0 / 8) / four.width(), sy = (13.0 / 8) / four.height();
    QStringList names;
    for (QChar c : digits) names << digitnames[c.digitValue()];
    QPainterPath p = QTransform::fromScale(sx, sy).map(word(names, 0, 0));
    const QRectF b = p.boundingRect();
    return moved(p, -0.5625 - b.center().x(), -1.0625 - b.center().y());
}

// Figured-bass figures: small and stacked; `plus` marks the raised figure.
QPainterPath figure(QChar digit, double cx, double cy, bool raised = false)
{
    QPainterPath p = T(QString(digit), 1.5, cx, cy, true);
    if (raised) {
        const QRectF b = p.boundingRect();
        const double x = b.right() + 0.35, t = 0.12;
        p.addPath(line(x - 0.3, cy, x + 0.3, cy, t));
        p.addPath(line(x, cy - 0.3, x, cy + 0.3, t));
    }
    return p;
}

constexpr double kStem = 0.14, kStemLength = 3.5; // the normal stem

// A note: head centred on the position, stem (+1 up, -1 down, 0 none) and
// flags, the whole scaled by s about the position.
QPainterPath note(const QString &head, int stem, int flags = 0, double s = 1.0, bool slash = false)
{
    QPainterPath p = Gc(head);
    const QRectF h = p.boundingRect();
    // Many flags need a longer stem; the cell ends four spaces out. A flagged
    // note of full size lines up with the flag drawer's offsets: its stem
    // 5 units right of the head's middle and 33 above it (up), or 4 left
    // and 28 below (down).
    const bool flagged = flags > 0 && s == 1.0;
    double stemlength = std::min(3.95, 3.5 + 0.25 * std::max(0, flags - 2));
    if (flagged) stemlength = stem > 0 ? std::min(3.95, 33.0 / 8) : 28.0 / 8;
    if (stem > 0) {
        const double x = flagged ? 5.0 / 8 - kStem : h.right() - kStem;
        p = p.united(box(x, -0.15, x + kStem, -stemlength));
        if (flags > 0) {
            // The start-up tables give these notes a box from 17 pixels right
            // of the crotchet head's left edge; the flag reaches past that.
            QPainterPath f = G(QStringLiteral("flags.u%1").arg(flags + 2));
            const double reach = (h.left() + 17.0 / 8 + 2.5 / 8) - x;
            if (s == 1.0 && f.boundingRect().right() < reach)
                f = QTransform::fromScale(reach / f.boundingRect().right(), 1.0).map(f);
            p = p.united(moved(f, x, -stemlength));
        }
        if (slash) p.addPath(line(x - 0.6, -1.4, x + 1.0, -2.6, 0.12));
    } else if (stem < 0) {
        const double x = flagged ? -4.0 / 8 : h.left();
        p = p.united(box(x, 0.15, x + kStem, stemlength));
        if (flags > 0) p = p.united(G(QStringLiteral("flags.d%1").arg(flags + 2), x, stemlength));
        if (slash) p.addPath(line(x - 0.8, 2.6, x + 0.8, 1.4, 0.12));
    }
    return moved(p, 0, 0, s);
}

// Two small beamed notes (swing marks): the second note's beams and dots
// say which pattern.
QPainterPath beampair(int secondbeams, bool dotted, bool triplet)
{
    const double s = 0.55;
    QPainterPath p;
    const double x1 = -1.2, x2 = 0.9;
    p.addPath(moved(note(QStringLiteral("noteheads.s2"), 1, 0), x1, 0.8, s));
    p.addPath(moved(note(QStringLiteral("noteheads.s2"), 1, 0), x2, 0.8, s));
    const QRectF b = p.boundingRect();
    const double top = b.top();
    const double left = x1 + 0.3, right = x2 + 0.33;
    p.addPath(box(left, top, right, top + 0.22));
    if (secondbeams > 1) p.addPath(box(right - 0.5, top + 0.4, right, top + 0.62));
    if (dotted) p.addPath(disc(x1 + 0.55, 0.8, 0.1));
    if (triplet) p.addPath(T(QStringLiteral("3"), 1.0, (x1 + x2) / 2, top - 0.6, false, true));
    return p;
}

QPainterPath barline(double x, double t)
{
    return box(x - t / 2, -2.0, x + t / 2, 2.0);
}

// One stave space of the upright arpeggio wiggle, centred on the origin:
// whole waves of the font's segment, stretched along the wiggle to fill it
// and narrowed to about a head's width.
QPainterPath wigglespace()
{
    const double advance = fontadvance("scripts.arpeggio");
    const int waves = std::max(1, int(std::lround(1.0 / advance)));
    QPainterPath row;
    for (int i = 0; i < waves; ++i) row.addPath(G("scripts.arpeggio", i * advance, 0));
    // Lying along x from 0 to waves x advance; stand it up, bottom to top.
    QTransform t;
    t.scale(0.6, 1.0 / (waves * advance));
    t.rotate(-90);
    QPainterPath up = t.map(row);
    return moved(up, -up.boundingRect().center().x(), 0.5);
}

QPainterPath repeatdots(double x)
{
    QPainterPath p = disc(x, -0.5, 0.2);
    p.addPath(disc(x, 0.5, 0.2));
    return p;
}

struct Design {
    QString name;
    QPainterPath path;
    std::optional<QRect> fixedbox; // left, top, right, bottom (inclusive) in screen pixels
    bool fullwidth = false;        // runs across the whole cell (joins with its neighbours)
};

std::map<int, Design> designs()
{
    std::map<int, Design> d;
    auto put = [&](int n, const char *name, QPainterPath p) { d[n] = Design{QString::fromLatin1(name), p}; };
    const double clefleft = -13.0 / 8;

    // Clefs (the second set smaller, as at a change of clef).
    auto leftat = [](QPainterPath p, double x) { return moved(p, x - p.boundingRect().left(), 0); };
    put(0, "bmACLEF", G("clefs.C"));
    put(1, "bmTCLEF", leftat(G("clefs.C", 0, -1), clefleft));
    put(2, "bmFCLEF", leftat(G("clefs.F", 0, -1), clefleft));
    put(3, "bmGCLEF", G("clefs.G", 0, 1));
    put(4, "bmACLEF2", leftat(G("clefs.C_change"), clefleft));
    put(5, "bmTCLEF2", leftat(G("clefs.C_change", 0, -1), clefleft));
    put(6, "bmFCLEF2", leftat(G("clefs.F_change", 0, -1), clefleft));
    put(7, "bmGCLEF2", leftat(G("clefs.G_change", 0, 1), clefleft));
    for (int i = 0; i < 10; ++i) put(8 + i, qPrintable(QStringLiteral("bm%1").arg(i)), timefigures(QString::number(i)));
    put(18, "bm16", timefigures("16"));
    put(19, "bmCOMMON", G("timesig.C44"));
    put(20, "bmCOMMON2", moved(Gcc("timesig.C22"), -2.5 / 8, -0.5 / 8));

    // Notes.
    put(21, "bmBREVE", note("noteheads.sM1", 0));
    put(22, "bm1_", note("noteheads.s1", 0));
    put(23, "bm2U", note("noteheads.s1", 1));
    put(24, "bm2D", note("noteheads.s1", -1));
    put(25, "bm4_", note("noteheads.s2", 0));
    put(26, "bm4U", note("noteheads.s2", 1));
    put(27, "bm4D", note("noteheads.s2", -1));
    const char *up[] = {"bm8U", "bm16U", "bm32U", "bm64U"};
    const char *dn[] = {"bm8D", "bm16D", "bm32D", "bm64D"};
    for (int i = 0; i < 4; ++i) {
        put(28 + 2 * i, up[i], note("noteheads.s2", 1, i + 1));
        put(29 + 2 * i, dn[i], note("noteheads.s2", -1, i + 1));
    }
    put(36, "bmDIAGLINE", line(-0.6, 0.6, 0.6, -0.6, 0.16));
    // Dots are drawn at the head's x (or a rest's): the pictures carry the
    // distance to the right of the head, the first dot 7 units off.
    // The drawers put a dot's origin 3 units below the middle of its space.
    const double dotraise = -3.0 / 8;
    put(37, "bmDOT", moved(Gcc("dots.dot"), 9.0 / 8, dotraise));
    {
        QPainterPath p = Gcc("dots.dot", -0.3);
        p.addPath(Gcc("dots.dot", 0.3));
        put(38, "bmDOT2", moved(p, 11.0 / 8, dotraise));
        p.addPath(Gcc("dots.dot", 0.9));
        put(179, "bmDOT3", moved(p, 11.0 / 8, dotraise));
    }
    put(39, "bmBARLINE", barline(0, 0.16));
    {
        QPainterPath p = barline(-0.3, 0.16);
        p.addPath(barline(0.3, 0.16));
        put(40, "bm2BARLINE", p);
        QPainterPath q = barline(-0.35, 0.16);
        q.addPath(barline(0.3, 0.5));
        put(41, "bm3BARLINE", q);
    }
    // The tips of a bracket, drawn at the first (last) stave's middle: the
    // font's tip turns off the bracket's thick line (5 to 2 units left of the
    // staves) at the top (bottom) line; a piece of that line fills the rest
    // of the box the start-up tables give these symbols.
    {
        auto fitted = [](const QPainterPath &p, const QRectF &r) {
            const QRectF b = p.boundingRect();
            QTransform t;
            t.translate(r.left(), r.top());
            t.scale(r.width() / b.width(), r.height() / b.height());
            t.translate(-b.left(), -b.top());
            return t.map(p);
        };
        QPainterPath up = fitted(fontglyph("brackettips.up"), QRectF(QPointF(-0.625, -3.25), QPointF(0.75, -1.75)));
        up.addPath(box(-0.75, -2.0, -0.25, 0.75));
        put(42, "bmSTAVE1", up);
        QPainterPath down = fitted(fontglyph("brackettips.down"), QRectF(QPointF(-0.625, 1.75), QPointF(0.75, 2.875)));
        down.addPath(box(-0.75, -1.0, -0.25, 2.0));
        put(43, "bmSTAVE2", down);
    }

    // Accidentals, centred a space to the left of the position.
    put(44, "bmFLAT", Gc("accidentals.flat", -1));
    put(45, "bm2FLAT", Gc("accidentals.flatflat", -1.2));
    put(46, "bmSHARP", Gc("accidentals.sharp", -1));
    put(47, "bm2SHARP", Gc("accidentals.doublesharp", -1));
    put(48, "bmNATURAL", Gc("accidentals.natural", -1));

    // Rests. Symbol 49 is the full bar (semibreve) rest and 50 the breve
    // rest; the semibreve rest hangs from the line above its position, the
    // breve rest stands on its position.
    const char *rests[] = {"rests.0", "rests.M1", "rests.1", "rests.2", "rests.3", "rests.4", "rests.5", "rests.6"};
    const char *restnames[] = {"bm0Z", "bm1Z", "bm2Z", "bm4Z", "bm8Z", "bm16Z", "bm32Z", "bm64Z"};
    const char *smallrestnames[] = {"bm0Z2", "bm1Z2", "bm2Z2", "bm4Z2", "bm8Z2", "bm16Z2", "bm32Z2", "bm64Z2"};
    const double restline[] = {-1, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        put(49 + i, restnames[i], Gc(rests[i], 0, restline[i]));
        put(230 + i, smallrestnames[i], moved(Gc(rests[i], 0, restline[i]), 0, 0, 0.7));
    }

    // Cue-sized notes ("2"), smaller still ("3"), long stems ("4").
    put(57, "bm4U2", note("noteheads.s2", 1, 0, 0.7));
    put(58, "bm4D2", note("noteheads.s2", -1, 0, 0.7));
    put(59, "bm8U2", note("noteheads.s2", 1, 1, 0.7));
    put(60, "bm8D2", note("noteheads.s2", -1, 1, 0.7));
    put(61, "bm16U2", note("noteheads.s2", 1, 2, 0.7));
    put(62, "bm16D2", note("noteheads.s2", -1, 2, 0.7));
    put(63, "bm32U2", note("noteheads.s2", 1, 3, 0.7));
    put(64, "bm32D2", note("noteheads.s2", -1, 3, 0.7));
    put(79, "bm2U2", note("noteheads.s1", 1, 0, 0.7));
    put(80, "bm2D2", note("noteheads.s1", -1, 0, 0.7));
    put(95, "bm64U2", note("noteheads.s2", 1, 4, 0.7));
    put(96, "bm64D2", note("noteheads.s2", -1, 4, 0.7));
    put(89, "bm1_2", note("noteheads.s0", 0, 0, 0.7));
    put(90, "bm4_2", note("noteheads.s2", 0, 0, 0.7));
    put(85, "bm4U3", note("noteheads.s2", 1, 0, 0.55));
    put(86, "bm4D3", note("noteheads.s2", -1, 0, 0.55));
    put(91, "bm8U3", note("noteheads.s2", 1, 1, 0.7, true));
    put(92, "bm8D3", note("noteheads.s2", -1, 1, 0.7, true));
    {
        QPainterPath p = note("noteheads.s2", 1);
        p.addPath(box(p.boundingRect().right() - kStem, -kStemLength, p.boundingRect().right(), -3.9));
        put(87, "bm4U4", p);
        QPainterPath q = note("noteheads.s2", -1);
        q.addPath(box(q.boundingRect().left(), kStemLength, q.boundingRect().left() + kStem, 3.9));
        put(88, "bm4D4", q);
        QPainterPath r = note("noteheads.s1", -1);
        r.addPath(box(r.boundingRect().left(), kStemLength, r.boundingRect().left() + kStem, 3.9));
        put(84, "bm2D4", r);
    }
    put(97, "bmtinybreve", note("noteheads.sM1", 0, 0, 0.6));
    put(101, "bm64U0", note("noteheads.s2", 1, 4, 0.5));
    put(102, "bm64D0", note("noteheads.s2", -1, 4, 0.5));
    put(103, "bm0X", note("noteheads.s2cross", 0));
    put(104, "bmwhitediam", note("noteheads.s0diamond", 0));
    put(109, "bm16UX", note("noteheads.s2cross", 1, 2));
    put(156, "bmSEMIBREV", note("noteheads.s0", 0));
    put(216, "bmblackdiam", note("noteheads.s2diamond", 0));
    put(255, "bmtinyblack", note("noteheads.s2", 0, 0, 0.6));
    // Flags alone, for stems drawn as lines.
    const char *fu[] = {"bm8us", "bm16us", "bm32us", "bm64us"};
    const char *fd[] = {"bm8ds", "bm16ds", "bm32ds", "bm64ds"};
    for (int i = 0; i < 4; ++i) {
        put(148 + 2 * i, fu[i], G(QStringLiteral("flags.u%1").arg(i + 3), 0, -2));
        put(149 + 2 * i, fd[i], G(QStringLiteral("flags.d%1").arg(i + 3), 0, 2));
    }

    // Articulations and ornaments.
    put(65, "bmHOLDUP", Gc("scripts.ufermata"));
    put(66, "bmHOLDDN", Gc("scripts.dfermata"));
    {
        QPainterPath a = barline(-0.6, 0.5);
        a.addPath(barline(0.0, 0.16));
        a.addPath(repeatdots(0.55));
        put(67, "bmREPBAR1", a);
        QPainterPath b = repeatdots(-0.55);
        b.addPath(barline(0.0, 0.16));
        b.addPath(barline(0.6, 0.5));
        put(68, "bmREPBAR2", b);
        QPainterPath c = repeatdots(-1.0);
        c.addPath(barline(-0.45, 0.16));
        c.addPath(barline(0.0, 0.5));
        c.addPath(barline(0.45, 0.16));
        c.addPath(repeatdots(1.0));
        put(69, "bmREPBAR3", c);
        QPainterPath r = line(-0.8, 0.8, 0.8, -0.8, 0.3);
        r.addPath(disc(-0.55, -0.45, 0.2));
        r.addPath(disc(0.55, 0.45, 0.2));
        put(70, "bmREPEAT", r);
    }
    put(71, "bmSTACCUP", Gcc("scripts.staccato"));
    put(72, "bmFLATREV", Gc("accidentals.mirroredflat", -1));
    put(73, "bmSTACCCUP", Gcc("scripts.ustaccatissimo"));
    put(74, "bmSTACCCDN", Gcc("scripts.dstaccatissimo"));
    put(75, "bmHATUP", Gcc("scripts.umarcato"));
    put(76, "bmGREATER", Gcc("scripts.sforzato"));
    put(77, "bmLINEUP", Gcc("scripts.tenuto"));
    put(78, "bmLINEDN", Gcc("scripts.tenuto"));
    put(81, "bmhornpipe", beampair(2, true, false));
    put(82, "bmswung", beampair(1, false, true));
    put(83, "bmevenquaver", beampair(1, false, false));
    {
        QPainterPath rh = line(-0.8, 0, 0.6, 0, 0.14);
        rh.addPath(line(0.53, 0, 0.53, 1.0, 0.14));
        put(93, "bmRHdivider", rh);
        QPainterPath lh = line(-0.6, 0, 0.8, 0, 0.14);
        lh.addPath(line(-0.53, 0, -0.53, -1.0, 0.14));
        put(94, "bmLHdivider", lh);
    }
    put(98, "bmi", T("i", 2.0, 0, -0.2, false, true));
    put(99, "bmfp", word({"f", "p"}, 0, 0.5));
    put(100, "bmsfp", word({"s", "f", "p"}, 0, 0.5));
    put(105, "bmTURNROT", Gcc("scripts.reverseturn"));
    put(106, "bmTURNINV", QTransform::fromScale(1, -1).map(Gcc("scripts.turn")));
    put(107, "bmUPHOOK", G("brackettips.up"));
    put(108, "bmLOWHOOK", G("brackettips.down"));
    put(110, "bmSPIKE", Gcc("scripts.ustaccatissimo", 0, 0, 1.4));
    put(111, "bmMUFFLE1", Gcc("scripts.stopped"));
    put(112, "bmMUFFLE2", Gcc("scripts.open"));
    put(113, "bmMUFFLE3", Gcc("scripts.halfopen"));
    put(114, "bmMUFFLE4", Gcc("scripts.halfopenvertical"));
    // The ABC reader's "segno" is 116 and its "coda" 115.
    put(115, "bmSEGNO1", Gcc("scripts.coda"));
    put(116, "bmSEGNO2", Gcc("scripts.segno"));
    put(158, "bmSEGNO3", Gcc("scripts.varcoda"));
    put(117, "bmqtrflat", Gc("accidentals.mirroredflat", -1));
    put(118, "bm3qtrflat", Gc("accidentals.mirroredflat.flat", -1.2));
    put(228, "bmqtrsharp", Gc("accidentals.sharp.slash.stem", -1));
    put(229, "bm3qtrsharp", Gc("accidentals.sharp.slashslashslash.stemstem", -1.1));
    put(119, "bmperc2", Gcc("clefs.varpercussion", -0.6));
    put(226, "bmperc1", Gcc("clefs.percussion", -0.6));
    put(120, "bmturnrot2", Gcc("scripts.haydnturn"));
    put(121, "bmTINYFLAT", Gcc("accidentals.flat.figbass"));
    put(122, "bmTINYSHAR", Gcc("accidentals.sharp.figbass"));
    put(123, "bmTINYNATU", Gcc("accidentals.natural.figbass"));
    // Bowings, breath and tick marks, caesura, mordents and the harmonic.
    put(124, "bmUSER1", line(-0.45, 0.45, 0.45, -0.45, 0.14));
    put(125, "bmUSER2", Gcc("scripts.tickmark"));
    put(126, "bmUSER3", Gcc("scripts.upbow"));
    put(127, "bmUSER4", Gcc("scripts.downbow"));
    put(128, "bmUSER5", Gcc("scripts.caesura.straight"));
    put(129, "bmUSER6", Gcc("scripts.prall"));
    put(130, "bmUSER7", Gcc("scripts.mordent"));
    put(131, "bmUSER8", Gcc("scripts.rcomma"));
    put(132, "bmUSER9", Gcc("scripts.rvarcomma"));
    put(133, "bmUSER0", Gcc("scripts.flageolet"));
    put(134, "bmPED", Gcc("pedal.Ped"));
    put(135, "bmSTAR", Gcc("pedal.*"));
    put(136, "bmTURN", Gcc("scripts.turn"));
    {
        QPainterPath p = box(-1.8, -0.45, 1.8, 0.45);
        p.addPath(box(-2.0, -1.0, -1.85, 1.0));
        p.addPath(box(1.85, -1.0, 2.0, 1.0));
        put(137, "bmBARSREST", p);
    }
    put(138, "bmPP", word({"p", "p"}, 0, 0.5));
    put(139, "bmP", word({"p"}, 0, 0.5));
    put(140, "bmMP", word({"m", "p"}, 0, 0.5));
    put(141, "bmMF", word({"m", "f"}, 0, 0.5));
    put(142, "bmF", word({"f"}, 0, 0.5));
    put(143, "bmFF", word({"f", "f"}, 0, 0.5));
    put(144, "bmSF", word({"s", "f"}, 0, 0.5));
    put(145, "bmFZ", word({"f", "z"}, 0, 0.5));
    put(159, "bmPPP", word({"p", "p", "p"}, 0, 0.5, 0.85));
    put(160, "bmFFF", word({"f", "f", "f"}, 0, 0.5, 0.85));
    put(167, "bmSFZ", word({"s", "f", "z"}, 0, 0.5));
    put(146, "bm8VA", T("8va", 1.9, 0, 0, true, true));
    put(165, "bm8VB", T("8vb", 1.9, 0, 0, true, true));
    put(242, "bm15MA", T("15ma", 1.7, 0, 0, true, true));
    put(147, "bmDIVISI", T("div.", 1.8, 0, 0, false, true));
    // The arpeggio's wiggle: one stave space of it, upright and centred on
    // its point, so that copies one space apart join into a column.
    put(157, "bmTWIDDLE", wigglespace());
    // The horizontal twiddle spans its whole cell so that copies side by side join.
    {
        QPainterPath t;
        double x = -4.0;
        while (x < 4.0) {
            t.addPath(G("scripts.trill_element", x, 0));
            x += fontadvance("scripts.trill_element");
        }
        Design dd{"bmhoritwid", moved(t, 0, -t.boundingRect().center().y())};
        dd.fullwidth = true;
        d[180] = dd;
    }
    // The inverted long mordent, an ornament like 129 and 130.
    put(161, "bmMM", Gcc("scripts.prallprall"));
    {
        QPainterPath p;
        p.moveTo(-1.3, 0);
        p.cubicTo(-0.8, -0.9, 0.8, -0.9, 1.3, 0);
        p.cubicTo(0.8, -0.6, -0.8, -0.6, -1.3, 0);
        put(162, "bmSLUR", p);
    }
    {
        QPainterPath p = moved(note("noteheads.s2", 1), -1.0, 1.0, 0.7);
        p.addPath(T("=", 1.6, 0.6, 0, false, false));
        put(163, "bmCROTEQAL", p);
    }
    put(164, "bmSLIDE", line(-1.0, 0.8, 1.0, -0.8, 0.15));
    put(166, "bmTR", Gcc("scripts.trill"));
    put(168, "bmTURNLINE", Gcc("scripts.slashturn"));
    for (int i = 0; i < 10; ++i)
        put(169 + i, qPrintable(QStringLiteral("bmI%1").arg(i)), T(QString::number(i), 1.8, 0, 0, true, true));
    for (int i = 1; i <= 9; ++i) {
        QPainterPath p = ring(0, 0, 0.85, 0.12);
        p.addPath(T(QString::number(i), 1.4, 0, 0, false, false, "Liberation Sans"));
        put(180 + i, qPrintable(QStringLiteral("bmcircle%1").arg(i)), p);
    }
    for (int i = 0; i < 10; ++i) put(190 + i, qPrintable(QStringLiteral("bmfb%1").arg(i)), figure(QChar('0' + i), 0, 0));
    put(200, "bmfb2x", figure('2', -0.2, 0, true));
    put(201, "bmfb4x", figure('4', -0.2, 0, true));
    put(202, "bmfb5x", figure('5', -0.2, 0, true));
    {
        // Stroked sixes and sevens of figured bass.
        QPainterPath six = figure('6', 0, 0);
        six.addPath(line(-0.5, 0.2, 0.5, -0.6, 0.12));
        put(203, "bmfb6x", six);
        QPainterPath seven = figure('7', 0, 0);
        seven.addPath(line(-0.45, 0, 0.45, 0, 0.12));
        put(204, "bmfb7x", seven);
    }
    auto stack = [](QChar a, bool ax, QChar b, bool bx) {
        QPainterPath p = figure(a, -0.2, -0.55, ax);
        p.addPath(figure(b, -0.2, 0.55, bx));
        return p;
    };
    put(205, "bmfb42", stack('4', false, '2', false));
    put(206, "bmfb53", stack('5', false, '3', false));
    put(207, "bmfb64", stack('6', false, '4', false));
    put(208, "bmfb63", stack('6', false, '3', false));
    put(209, "bmfb73", stack('7', false, '3', false));
    put(210, "bmfb4x2", stack('4', true, '2', false));
    put(211, "bmfb42x", stack('4', false, '2', true));
    put(212, "bmfb4x2x", stack('4', true, '2', true));
    put(213, "bmdc", T("D.C.", 1.7, 0, 0, true, false));
    put(214, "bmds", T("D.S.", 1.7, 0, 0, true, false));
    put(215, "bmU", Gcc("scripts.upedalheel"));
    put(221, "bmV", Gcc("scripts.dmarcato"));
    {
        QPainterPath v = Gcc("scripts.upbow", 0, -0.3);
        v.addPath(Gcc("dots.dot", 0, 0.7));
        put(222, "bmVdot", v);
        QPainterPath iv = Gcc("scripts.umarcato", 0, 0.3);
        iv.addPath(Gcc("dots.dot", 0, -0.7));
        put(223, "bminvertvdot", iv);
    }
    {
        QPainterPath dn = box(-0.07, -1.0, 0.07, 0.6);
        dn.addPath(Gcc("arrowheads.close.0M1", 0, 0.75));
        put(217, "bmdownarrow", dn);
        QPainterPath upa = box(-0.07, -0.6, 0.07, 1.0);
        upa.addPath(Gcc("arrowheads.close.01", 0, -0.75));
        put(218, "bmuparrow", upa);
    }
    {
        QPainterPath cu = Gcc("scripts.sforzato", 0, -0.45);
        cu.addPath(Gcc("dots.dot", 0, 0.45));
        put(219, "bmcombiup", cu);
        QPainterPath cd = Gcc("dots.dot", 0, -0.45);
        cd.addPath(Gcc("scripts.sforzato", 0, 0.45));
        put(220, "bmcombidn", cd);
    }
    {
        QPainterPath p;
        for (int i = 0; i < 8; ++i) p.addPath(box(-0.08, -2.0 + i * 0.5, 0.08, -2.0 + i * 0.5 + 0.25));
        put(224, "bmdottedbarline", p);
        put(225, "bmhalfbarline", box(-0.08, -1.0, 0.08, 1.0));
    }
    put(227, "bmslash2", Gcc("scripts.caesura.straight"));
    put(238, "bmCOMMONS", moved(Gcc("timesig.C44"), -2.5 / 8, -0.5 / 8, 0.65));
    put(239, "bmCOMMON2S", moved(Gcc("timesig.C22"), -2.5 / 8, -0.5 / 8, 0.65));
    {
        // The twiddles with an arrow head are the wiggle's last and first
        // space with the head beyond its end, so they fit its column.
        const QPainterPath wig = wigglespace();
        QPainterPath up = wig, down = wig;
        QPainterPath head = G("scripts.arpeggio.arrow.1");
        up.addPath(moved(head, -head.boundingRect().center().x(), -0.5 - head.boundingRect().bottom()));
        head = G("scripts.arpeggio.arrow.M1");
        down.addPath(moved(head, -head.boundingRect().center().x(), 0.5 - head.boundingRect().top()));
        put(240, "bmtwidup", up);
        put(241, "bmtwiddn", down);
    }
    {
        QPainterPath p = line(-1.3, 0.2, 0.3, -1.0, 0.3);
        p.addPath(line(-0.3, 1.0, 1.3, -0.2, 0.3));
        put(243, "bmsyssep", p);
    }
    for (int i = 0; i < 10; ++i)
        put(244 + i, qPrintable(QStringLiteral("bmfinger%1").arg(i)), T(QString::number(i), 1.4, 0, 0, true, false, "Liberation Sans"));
    put(254, "bmNOTHING", QPainterPath());

    // Boxes that the start-up tables fix.
    d[0].fixedbox = QRect(QPoint(7, 14), QPoint(28, 47));
    d[3].fixedbox = QRect(QPoint(7, 1), QPoint(27, 61));
    d[12].fixedbox = QRect(QPoint(10, 17), QPoint(20, 29));
    d[19].fixedbox = QRect(QPoint(11, 24), QPoint(24, 39));
    d[42].fixedbox = QRect(QPoint(14, 6), QPoint(26, 38));
    d[43].fixedbox = QRect(QPoint(14, 24), QPoint(26, 55));
    d[44].fixedbox = QRect(QPoint(9, 15), QPoint(14, 37));
    d[46].fixedbox = QRect(QPoint(8, 19), QPoint(16, 44));
    d[137].fixedbox = QRect(QPoint(4, 26), QPoint(34, 37));
    return d;
}

// ---- rasterising

struct Cellsize {
    int width, height, space;
    QPoint anchor;
};
const Cellsize screencell{39, 64, 8, {20, 32}};
const Cellsize printcell{117, 192, 24, {59, 96}};

QRect inkbox(const QImage &img)
{
    int l = img.width(), r = -1, t = img.height(), b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    if (r < 0) return {};
    return QRect(QPoint(l, t), QPoint(r, b));
}

QImage rasterise(const QPainterPath &path, const QTransform &t, QSize size)
{
    QImage cover(size, QImage::Format_ARGB32_Premultiplied);
    cover.fill(0);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.setTransform(t);
        p.drawPath(path);
    }
    QImage out(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y, qAlpha(cover.pixel(x, y)) >= 100 ? 0xFF000000u : 0xFFFFFFFFu);
    return out;
}

// Drawing adds a glyph's offset to the object's position, so the glyph is
// drawn against it to keep its ink where stems and chord layout expect it.
QPoint glyphoffset(int n)
{
    struct Row {
        int n, dx, dy;
    };
    static const Row rows[] = {
#include "../../src/model/glyphoffsets.inc"
    };
    for (const Row &r : rows)
        if (r.n == n) return {r.dx, r.dy};
    return {};
}

QImage drawcell(const Design &d, const Cellsize &c, bool print, int symbol = -1)
{
    QTransform t;
    if (!d.fixedbox) {
        const QPoint shift = glyphoffset(symbol) * (print ? 3 : 1);
        t.translate(c.anchor.x() - shift.x(), c.anchor.y() - shift.y());
        t.scale(c.space, c.space);
        return rasterise(d.path, t, QSize(c.width, c.height));
    }
    // Fit the drawing to its fixed box, then nudge until the ink matches.
    const QRect fb = *d.fixedbox;
    const QRect w = print ? QRect(QPoint(3 * fb.left() - 1, 3 * fb.top()), QPoint(3 * fb.right() + 1, 3 * fb.bottom() + 2))
                          : fb;
    QRectF target(w.left(), w.top(), w.width(), w.height());
    const QRectF b = d.path.boundingRect();
    QImage img;
    for (int round = 0; round < 12; ++round) {
        t = QTransform();
        t.translate(target.left(), target.top());
        t.scale(target.width() / b.width(), target.height() / b.height());
        t.translate(-b.left(), -b.top());
        img = rasterise(d.path, t, QSize(c.width, c.height));
        const QRect got = inkbox(img);
        if (got == w) break;
        target.setLeft(target.left() + (w.left() - got.left()) * 0.5);
        target.setTop(target.top() + (w.top() - got.top()) * 0.5);
        target.setRight(target.right() + (w.right() - got.right()) * 0.5);
        target.setBottom(target.bottom() + (w.bottom() - got.bottom()) * 0.5);
    }
    return img;
}

bool save(QImage img, const QString &folder, const QString &name, int symbol)
{
    QImage mono = img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (symbol >= 0) mono.setText("symbol", QString::number(symbol));
    return mono.save(folder + "/" + name.toLower() + ".png", "PNG");
}

// ---- the accidentals that texts stamp, by size class

struct Stamp {
    const char *klass;
    int points;
    QPoint offset[3]; // sharp, natural, flat
};
const Stamp stamps[] = {
    {"006", 5, {{3, -10}, {3, -10}, {3, -10}}},     {"010", 7, {{1, -24}, {2, -24}, {1, -23}}},
    {"015", 12, {{1, -36}, {1, -35}, {1, -35}}},    {"020", 16, {{1, -47}, {1, -47}, {1, -45}}},
    {"026", 20, {{0, -58}, {1, -58}, {1, -56}}},    {"032", 30, {{3, -80}, {3, -80}, {3, -77}}},
    {"040", 40, {{3, -95}, {3, -95}, {3, -90}}},    {"050", 50, {{3, -125}, {3, -125}, {3, -115}}},
};

// The accidental sits over the text's letters: the picture's bottom row
// meets the bottom of the text line, as the stamping places it.
QImage stampimage(int kind, const Stamp &s, int factor)
{
    static const char *glyphs[3] = {"accidentals.sharp", "accidentals.natural", "accidentals.flat"};
    static const double span[3][2] = {{0.10, 0.80}, {0.08, 0.82}, {0.04, 0.76}};
    const int pixels = (s.points * 96 + 36) / 72;
    const double h = 1.149 * pixels;
    const double top = h + s.offset[kind].y(); // picture's top in text-line rows
    const QPainterPath g = fontglyph(glyphs[kind]);
    const QRectF b = g.boundingRect();
    const double y1 = span[kind][0] * h - top, y2 = span[kind][1] * h - top;
    const double scale = (y2 - y1) / b.height();
    const int width = static_cast<int>(std::ceil(b.width() * scale)) + 1;
    const int height = -s.offset[kind].y();
    QTransform t;
    t.scale(factor, factor);
    t.translate(0.5, y1);
    t.scale(scale, scale);
    t.translate(-b.left(), -b.top());
    return rasterise(g, t, QSize(width * factor, height * factor));
}

QPainterPath anchormark()
{
    QPainterPath p = ring(0, 0, 3.2, 1.0);
    p.addPath(box(-4.5, -0.5, 4.5, 0.5));
    p.addPath(box(-0.5, -4.5, 0.5, 4.5));
    return p;
}

QPainterPath timermark()
{
    QPainterPath p = ring(0, 1, 5.5, 1.2);
    p.addPath(box(-1.5, -6.5, 1.5, -5.2));
    p.addPath(box(-0.5, -5.5, 0.5, -4.2));
    p.addPath(line(0, 1, 0, -2.8, 1.1));
    p.addPath(line(0, 1, 2.6, 2.6, 1.1));
    return p;
}

QPainterPath pianomark()
{
    QPainterPath p = box(-8, -5, 8, 5).subtracted(box(-7, -4, 7, 4));
    for (int i = 1; i < 7; ++i) p.addPath(box(-8 + i * 16.0 / 7 - 0.5, -4, -8 + i * 16.0 / 7 + 0.5, 4));
    for (int i : {1, 2, 4, 5, 6}) p.addPath(box(-8 + i * 16.0 / 7 - 1.2, -4, -8 + i * 16.0 / 7 + 1.2, 0.5));
    return p;
}

QImage markimage(const QPainterPath &p, QSize size, int factor)
{
    QTransform t;
    t.scale(factor, factor);
    t.translate(size.width() / 2.0, size.height() / 2.0);
    return rasterise(p, t, size * factor);
}

bool rewritetable(const QString &path, const std::map<int, QRect> &boxes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "glyphgen: cannot read %s\n", qPrintable(path));
        return false;
    }
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    f.close();
    static const QRegularExpression row(QStringLiteral("^(\\s*)\\{[^}]*\\},\\s*//\\s*(\\d+)(.*)$"));
    QStringList out;
    for (const QString &l : lines) {
        const auto m = row.match(l);
        const int n = m.hasMatch() ? m.captured(2).toInt() : -1;
        // Rows the score files' geometry fixes stay as written.
        static const std::set<int> fixedrows = {0, 3, 12, 19, 42, 43, 44, 46, 137};
        // A blank glyph keeps its row (a point at the position).
        if (n < 0 || fixedrows.count(n) || !boxes.count(n) || boxes.at(n).isEmpty()) {
            out << l;
            continue;
        }
        const QRect b = boxes.at(n);
        out << QStringLiteral("%1{%2, %3, %4, %5}, // %6%7")
                   .arg(m.captured(1))
                   .arg(b.left())
                   .arg(b.right())
                   .arg(b.top())
                   .arg(b.bottom())
                   .arg(n)
                   .arg(m.captured(3));
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(out.join('\n').toUtf8());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: glyphgen OUTPUT-FOLDER [GLYPH-TABLE.inc]\n");
        return 2;
    }
    if (!loadmusicfont()) {
        std::fprintf(stderr, "glyphgen: the Emmentaler font of lilypond-fonts is not installed\n");
        return 1;
    }
    // One stave space is the height of a black note head.
    const QList<quint32> idx = music.glyphIndexesForString(QString(QChar(codes.value("noteheads.s2"))));
    fontunit = 1.0 / music.pathForGlyph(idx.first()).boundingRect().height();

    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    std::map<int, QRect> boxes;
    int written = 0;
    for (const auto &[n, d] : designs()) {
        const QImage screen = drawcell(d, screencell, false, n);
        const QImage print = drawcell(d, printcell, true, n);
        boxes[n] = inkbox(screen);
        written += save(screen, folder, d.name, n) + save(print, folder, "h" + d.name, n);
    }
    // Pictures by name that no symbol number reaches.
    const std::map<QString, int> clefaliases = {{"bmCclef", 0}, {"bmCClef2", 4}};
    auto all = designs();
    for (const auto &[name, n] : clefaliases) {
        written += save(drawcell(all[n], screencell, false), folder, name, -1) +
                   save(drawcell(all[n], printcell, true), folder, "h" + name, -1);
    }
    // Flags alone, the end of their stem at the picture's point: the note
    // drawer draws the stem and hangs the flag on its end, whatever its length.
    for (int i = 1; i <= 4; ++i)
        for (const bool up : {true, false})
            for (const bool small : {false, true}) {
                const QPainterPath f = G(QStringLiteral("flags.%1%2").arg(up ? 'u' : 'd').arg(i + 2), 0, 0,
                                         small ? 0.7 : 1.0);
                const QString name = QStringLiteral("bmflag%1%2%3").arg(4 << i).arg(up ? "U" : "D").arg(small ? "2" : "");
                const Design flag{name, f};
                written += save(drawcell(flag, screencell, false), folder, name, -1) +
                           save(drawcell(flag, printcell, true), folder, "h" + name, -1);
            }
    const char *kinds[3] = {"bmSHARP", "bmNAT", "bmFLAT"};
    for (int k = 0; k < 3; ++k)
        for (const Stamp &s : stamps) {
            const QString name = QString::fromLatin1(kinds[k]) + s.klass;
            written += save(stampimage(k, s, 1), folder, name, -1) + save(stampimage(k, s, 3), folder, "h" + name, -1);
        }
    const struct { const char *name; QPainterPath path; QSize size; } marks[] = {
        {"bmAnchor", anchormark(), {11, 11}},
        {"bmtimer", timermark(), {15, 17}},
        {"bmpiano", pianomark(), {17, 11}},
    };
    for (const auto &m : marks)
        written += save(markimage(m.path, m.size, 1), folder, m.name, -1) +
                   save(markimage(m.path, m.size, 3), folder, QStringLiteral("h") + m.name, -1);
    std::printf("glyphgen: %d pictures written to %s\n", written, qPrintable(folder));

    if (argc > 2 && !rewritetable(QString::fromLocal8Bit(argv[2]), boxes)) return 1;
    return 0;
}
