/*
 * Checks that a score written as tagged text comes back unchanged when read. Most tests build a
 * score, write it, clear the score and read the text in again, then compare either the fields or a
 * second writing with the first. Clearing comes between writing and reading so that old values
 * cannot pass for values read, and expected values are therefore copied beforehand. Other tests
 * pin down the exact text, the escapes, line lengths, scrambled files, partial saves and
 * templates. Many of them share one richly filled score and look up its objects by number.
 */
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "services/debugletters.h"
#include "documenttest.h"
#include "../support/stavebytes.h"

#include "services/files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>

namespace {

using namespace documenttest;

// Replaces the score with the one in the text. The tests take a status of 0 as success and print
// the error otherwise.
sv::Ttaggedread readtext(sv::Tscore &score, const std::string &text)
{
    return sv::replacewithtaggedscoretext(score, text);
}

// Loads a score file. The function of the same name in documenttest takes just a file name and
// returns the contents, so calls to that one are qualified.
sv::Ttaggedread readfile(sv::Tscore &score, const std::string &name)
{
    return sv::replacewithtaggedscorefile(score, name);
}

// Files made through path lie in a temporary directory that is removed along with the fixture.
class Documents : public Cleanscore {
protected:
    QTemporaryDir dir;
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }
};

// The text from the SCORE section on: the header records the machine and
// the moment of writing.
std::string body(const std::string &text)
{
    // Throws when the marker is missing, since substr is then given npos; a text without a score
    // section cannot compare equal by accident.
    return text.substr(text.find("SCORE 1 of 1"));
}

// Appends an object in the next slot, counting from 1, with values that depend on its kind. The
// stave's sy must be set beforehand because y is taken from it: sy 220 gives y 214. Kind 27 gets
// sy 37 and gaset 0x08 | (27 & 0x12), which is 0x1a. The stave must still have a free slot.
sv::Tobjectrecord &add(sv::Tstaverecord &r, uint8_t kind, int16_t x)
{
    sv::Tobjectrecord &o = r.objects[++r.nobj];
    sv::initobjectkind(o, kind);
    o.x = x;
    o.y = r.sy - 6;
    o.sy = static_cast<uint8_t>(10 + kind);
    o.gaset = static_cast<uint8_t>(0x08 | (kind & 0x12));
    return o;
}

// A score with every object kind and a value off its default in every field
// the format saves.
void buildrichscore(sv::Tdocument &doc, sv::Tsession &session)
{
    // Starting from a reset score keeps whatever a test did earlier out of the result, so a test
    // may call this more than once.
    sv::resetscore(doc, session);
    sv::Tscore &score = doc.score;
    sv::Tscoreoptions &o = score.scoreoptions;
    sv::initscoreoptions(o);
    // Holds a quote, backquotes and a control character, each of which has to be escaped in the
    // file.
    o.description = "Sonata for \"two\" `players` \x1d";
    o.startpage = 3;
    o.withpn = true;
    o.pnpos = 2;
    o.pnstyle = 1;
    o.pnfstyle = sv::fontbold | sv::fontunderline;
    o.pnpg1 = false;
    o.pnalt = true;
    o.playwhat = 2;
    o.patch = 1;
    o.neaten1 = 2;
    o.fullbarrest = 2;
    o.spin = 1;
    o.notspin = false;
    o.playgracenotes = true;
    o.spacing = 4;
    o.defss = 20;
    o.lsg = 44;
    o.pulse = 4;
    o.barnumtype = 1;
    o.boxedbarnums = true;
    o.barnumfreq = 4;
    o.tempo = 96;
    o.temperament = 5;
    o.proximity = 3;
    o.quartertones = true;
    o.xtst = 1;
    o.scorefont = {true, "Georgia", 11, sv::fontitalic, 0, 1};
    score.naturalsinkeychange = true;
    score.pagesetup = {8.5, 11.0, 0.5, 0.625, 0.75, 0.875, 0.125, 0.25, 0.375, true, 1};
    sv::setstavescale(score, 0.275);
    // Slots 1 and 2 are the fonts the text objects below refer to, and the test expects the file
    // to count exactly two.
    score.scorefonts[1] = {true, "Arial", 10, sv::fontbold, 0, 1};
    score.scorefonts[2] = {true, "Courier New", 14, sv::fontitalic | sv::fontstrikeout, 0, 0};
    // The one group given a name; its index, 130, is also used as an instrument number further
    // down. Member 2 is left out, so the list has a gap.
    score.stavegroups[130].name = "Strings";
    score.stavegroups[130].members[1] = {41, -12, 90};
    score.stavegroups[130].members[3] = {43, 0, 100};

    // Stave zero carries the header and footer texts; the staves of music follow from 1.
    sv::Tstaverecord &z = *sv::createstavezero(score);
    z.pagen = 1;
    sv::Tobjectrecord &h = add(z, sv::okheadertext, 200);
    h.text.text = "Title `Q\"";
    h.text.font = 1;
    h.text.tatt = 0x0D;
    h.text.emel = -3;
    h.ttyp = 5;
    h.tal = 3;
    sv::Tobjectrecord &f = add(z, sv::okfootertext, 300);
    f.text.text = "p. #";
    f.text.font = 2;
    f.ttyp = 1;
    f.tal = 1;

    sv::Tstaverecord &r = *sv::appendstave(score);
    r.sname = "Violin I";
    r.sy = 220;
    r.miny = 150;
    r.maxy = 290;
    r.minx = 25;
    r.maxx = 720;
    r.pagen = 2;
    r.pagebreak = r.endsec = r.invisible = r.showbn = true;
    r.sbarn = 5;
    // This table is indexed from below zero, and both -4 and 4 are filled so that an offset error
    // at either end would show.
    r.ptrack[-4] = 3;
    r.ptrack[-1] = 7;
    r.ptrack[0] = 1;
    r.ptrack[4] = 2;
    r.join = r.bracket = r.brackdown = r.brace = r.sqbrace = r.bthru = true;
    r.midiU = 41;
    r.midiD = 43;
    r.quiet = 20;
    r.uvol = r.ossia = r.xt2 = true;
    r.xpose = -2;
    r.xtnl = 3;
    r.lines = 6;
    r.stype = 2;
    // Six values, one for each of the six lines set above.
    const uint8_t tab[6] = {64, 59, 55, 50, 45, 40};
    std::memcpy(r.tabp, tab, sizeof tab);
    r.capo = -1;
    r.percmap[0][0] = 35;
    // Row 3 uses the last column, 12, with the largest byte value, and the next line uses the last
    // row, 15.
    r.percmap[3][12] = 255;
    r.percmap[15][7] = 49;
    r.tabsize = 1;
    r.size = 2;

    // The order of the add calls fixes the object numbers. Tests rely on the rest being 7, the
    // first full text 22 and the last patch 33, and on a total of 33, so an object added here
    // means changing those expectations.
    sv::Tobjectrecord *p = &add(r, sv::okclef, 30);
    p->clef.clef = 3;
    p->clef.csize = 1;
    p->clef.up8 = p->clef.dn8 = true;
    p = &add(r, sv::okkeysig, 50);
    p->keysig.ks = -3;
    p->keysig.nat = true;
    p = &add(r, sv::oktimesig, 70);
    p->timesig = {6, 8, true, 2};
    add(r, sv::okcommontime, 80);
    p = &add(r, sv::okbarline, 90);
    p->barline.btyp = 5;
    p->barline.bn = 7;
    p->barline.fbn = 9;
    p->barline.bind = p->barline.show = true;
    p = &add(r, sv::oknote, 100);
    {
        sv::Tnotedata &d = p->note;
        d.p = -3;
        d.s = 1;
        d.d = 4;
        d.dots = 1;
        d.naccid = -1;
        d.nalink = 2;
        d.emp = 2;
        d.stac = 1;
        d.tbars = 2;
        d.btrem = d.strem = d.white = d.legato = d.cue = d.t_ov = true;
        d.head = 3;
        // Two values share this field, 3 in the low byte and 2 in the byte above, so both parts
        // have to survive.
        d.dm = 3 | (2 << 8);
        d.t_lf = 4;
        d.t_rt = 255;
        d.nsize = 1;
        d.b_lf = 5;
        d.b_rt = 6;
        d.linc = -2;
        d.fbx = 300;
        d.fby = 180;
        d.flatb = d.singleb = d.b_bup = d.b_bdn = d.boup = d.bodn = d.xautosh = true;
        d.tieatt = sv::tieflat | sv::tiedotted | sv::tieinvisible;
        d.bar = 12;
    }
    p = &add(r, sv::oknote, 110);
    p->note.rest = true;
    // The expected text further down shows this rest as "d 2", yet the byte comparison requires
    // the stored 0 to come back.
    p->note.d = 0;
    p->note.s = 2;
    p->note.p = 4;
    add(r, sv::okother, 120);
    p = &add(r, sv::okaccidental, 130);
    p->acc.ap = -3;
    p->acc.atyp = 2;
    p->acc.asz = 1;
    p->acc.abrk = p->acc.auser = true;
    p->acc.datx = -7;
    add(r, sv::oknothing, 140);
    add(r, sv::okoldtext, 150);
    add(r, sv::oktie, 160);
    p = &add(r, sv::okline, 170);
    p->line.relx = 50;
    p->line.rely = -10;
    p->line.ltyp = 6;
    p->line.ldep = 2;
    p->line.seg = 3;
    p->line.gap = 4;
    p->line.leg = 1;
    p->line.legdir = 0x5;
    p->line.wend = 0x3;
    p->line.arrowtype = 2;
    p->line.lflags = 1;
    p->line.count = 3;
    // Entries count from 1, so a count of 3 uses 1 to 3; the last holds the largest 16-bit value.
    p->line.pedpts[1] = 1;
    p->line.pedpts[2] = 500;
    p->line.pedpts[3] = 65535;
    p = &add(r, sv::okcurve, 180);
    p->curve.cdep = 3;
    p->curve.c_rt = 7;
    p->curve.cminy = -20;
    p->curve.cmaxy = 15;
    p->curve.catt = 0x11;
    p->curve.cgrad = -30;
    p->curve.cflags = 1;
    p = &add(r, sv::oksymbol, 190);
    // Replaces the number that add derived from the kind.
    p->sy = 137;
    // Bit 0 is one that add never sets, so it is switched on here to be tested as well.
    p->gaset |= 1;
    p->symbol.rot = 2;
    p->symbol.rep = 3;
    p->symbol.repx = 10;
    p->symbol.repy = -4;
    p->spare = 9;
    p->omag = 120;
    // Alternating signs give 1, -2, 3, -4 and so on to -8, so a swapped entry or a lost sign is
    // noticed.
    for (int i = 0; i < 8; ++i) p->sypar[i] = static_cast<int8_t>(i % 2 ? -(i + 1) : i + 1);
    p = &add(r, sv::okarpeggiando, 200);
    p->arpeggio.ntw = -3;
    p->arpeggio.aup = p->arpeggio.adn = true;
    add(r, sv::okdynamic, 210);
    p = &add(r, sv::oktext, 220);
    p->text.text = "piece";
    p->text.font = 1;
    p->text.tatt = sv::tacontinuation | 0x01;
    p->text.link = 0;
    p->text.emel = 5;
    p->ttyp = 3;
    p->tal = 2;
    p = &add(r, sv::okhairpin, 230);
    p->gaset |= 1;
    p->hairpin.hwid = 40;
    p->hairpin.high = 8;
    p->hairpin.deep = 2;
    p->hairpin.hvol = 100;
    p = &add(r, sv::okdrawobject, 240);
    p->draw.dtyp = 2;
    p->draw.solid = p->draw.dwhite = true;
    p->draw.p1x = 30;
    p->draw.p1y = -12;
    p->draw.dflags = 1;
    add(r, sv::okslur, 250);
    p = &add(r, sv::okfulltext, 260);
    // Covers four control characters, a backquote before an ordinary letter, and quotes. The
    // escape test checks this very string in its written form.
    p->ftext.fstr = "Allegro \x1b\x1c\x1d\x1e `x \"con\" brio";
    p->ftext.ffnt = 1;
    p->ftext.fangle = 45;
    p->ftext.fmel = 3;
    p->ftext.fmidi = 60;
    p->ftext.fwire = -2;
    p->ftext.fatt = 0x05;
    p->ftext.flink = 9;
    p->ttyp = 4;
    p->tal = 1;
    p = &add(r, sv::okfulltext, 265);
    p->ftext.fstr = "dolce";
    p->ftext.ffnt = 2;
    add(r, sv::okstavename, 270);
    add(r, sv::okarc, 280);
    // Three tempo objects follow, one for each form: a second duration, a percentage, and a plain
    // beat rate with tetyp left as it was initialised.
    p = &add(r, sv::oktempo, 290);
    p->tempo.tdur = 2;
    p->tempo.tdots = 1;
    p->tempo.tetyp = 1;
    p->tempo.tdur2 = 3;
    p->tempo.tdots2 = 1;
    p = &add(r, sv::oktempo, 291);
    p->tempo.tetyp = 2;
    p->tempo.tpercent = 80;
    p->tempo.tdur = 3;
    p = &add(r, sv::oktempo, 292);
    p->tempo.tbpm = 96;
    p->tempo.tdur = 4;
    add(r, sv::okhairpinend, 300);
    p = &add(r, sv::okpatch, 310);
    p->patch.cpatch1 = 41;
    p->patch.cpatch2 = 42;
    // Both patches are 130, the index of the group named above, whereas the object before has two
    // different plain numbers.
    p = &add(r, sv::okpatch, 320);
    p->patch.cpatch1 = 130;
    p->patch.cpatch2 = 130;
    add(r, sv::okothersym, 330);
    add(r, sv::okpatch, 340); // both patches -1: no patch key at all

    sv::Tstaverecord &r2 = *sv::appendstave(score);
    r2.sy = 400;
    r2.minx = 25;
    r2.maxx = 720;
    r2.pagen = 2;
    r2.lines = 5;
    // Refers to the same group number from a stave, for both midiU and midiD.
    r2.midiU = 130;
    r2.midiD = 130;
    sv::Tobjectrecord &n = add(r2, sv::oknote, 60);
    n.note.p = 2;
    n.note.s = 3;
    n.note.d = 3;
}

// Closes the score as opening another does; the instrument groups stay,
// since they come from the group library and not from files.
void closescore(sv::Tdocument &doc, sv::Tsession &session)
{
    // A copy, not a reference, since the reset on the next line would otherwise take the groups
    // with it.
    const auto groups = doc.score.stavegroups;
    sv::resetscore(doc, session);
    doc.score.stavegroups = groups;
}

std::string writtentext(sv::Tscore &score)
{
    return sv::writepreparedscoretext(score, "rich.svq", sv::Tsavescope::whole(score));
}

// Names the first object slot whose bytes differ, for a failure message. When all slots agree, the
// difference must lie in the stave's own fields.
std::string describe(const sv::Tstaverecord &a, const sv::Tstaverecord &b)
{
    for (int k = 0; k < sv::objectslots; ++k)
        if (std::memcmp(&a.objects[k], &b.objects[k], sizeof a.objects[k]) != 0)
            return "object " + std::to_string(k) + " of kind " + std::to_string(a.objects[k].typ) + " differs";
    return "stave fields differ";
}

TEST_F(Documents, EveryKindAndFieldSurvivesWriteAndRead)
{
    buildrichscore(doc, session);
    const std::string first = writtentext(score);
    // Full copies of the staves, stave zero included, because closing the score discards the
    // originals.
    std::vector<std::unique_ptr<sv::Tstaverecord>> saved;
    for (int s = 0; s <= score.stavecount; ++s) saved.push_back(std::make_unique<sv::Tstaverecord>(*score.staves[s]));
    const sv::Tscoreoptions before = score.scoreoptions;
    const sv::Tpagesetup pagebefore = score.pagesetup;
    const auto fontsbefore = score.scorefonts;
    const int count = score.stavecount;

    closescore(doc, session);
    // Set to the opposite of what was saved, so that the true expected below can come only from
    // the file.
    score.naturalsinkeychange = false;
    const sv::Ttaggedread rr = readtext(score, first);
    ASSERT_EQ(rr.status, 0) << rr.error;
    EXPECT_EQ(rr.version, 801);
    EXPECT_TRUE(rr.ghbmusic);
    EXPECT_EQ(rr.nfonts, 2);
    EXPECT_FALSE(rr.partial);
    ASSERT_EQ(score.stavecount, count);
    for (int s = 0; s <= count; ++s)
        EXPECT_TRUE(svtest::stavebytes(*saved[s]) == svtest::stavebytes(*score.staves[s]))
            << "stave " << s << ": " << describe(*saved[s], *score.staves[s]);

    const sv::Tscoreoptions &o = score.scoreoptions;
    EXPECT_EQ(o.description, before.description.view());
    EXPECT_EQ(o.fileversion, 801);
    EXPECT_EQ(o.progver, "8.0.0.0");
    EXPECT_FALSE(o.datestamp.empty());
    // Compares the options field by field. The description and the font are checked separately,
    // and the values the writer supplies are not compared with the old ones. A new option belongs
    // in both lists, at the same position.
    const auto same = [](const sv::Tscoreoptions &a, const sv::Tscoreoptions &b) {
        return std::tie(a.startpage, a.withpn, a.pnpos, a.pnstyle, a.pnfstyle, a.pnpg1, a.pnalt, a.playwhat, a.patch,
                        a.neaten1, a.fullbarrest, a.spin, a.notspin, a.spacing, a.defss, a.lsg, a.pulse, a.barnumtype,
                        a.boxedbarnums, a.barnumfreq, a.tempo, a.temperament, a.proximity, a.playgracenotes,
                        a.quartertones, a.xtst) ==
               std::tie(b.startpage, b.withpn, b.pnpos, b.pnstyle, b.pnfstyle, b.pnpg1, b.pnalt, b.playwhat, b.patch,
                        b.neaten1, b.fullbarrest, b.spin, b.notspin, b.spacing, b.defss, b.lsg, b.pulse, b.barnumtype,
                        b.boxedbarnums, b.barnumfreq, b.tempo, b.temperament, b.proximity, b.playgracenotes,
                        b.quartertones, b.xtst);
    };
    EXPECT_TRUE(same(o, before));
    // The tuple holds references into its argument, so both page setups must stay alive until the
    // comparison is done.
    const auto page = [](const sv::Tpagesetup &p) {
        return std::tie(p.width, p.height, p.topm, p.botm, p.rightm, p.leftm, p.gutm, p.headm, p.footm, p.facing,
                        p.orientation);
    };
    EXPECT_TRUE(page(score.pagesetup) == page(pagebefore));
    EXPECT_DOUBLE_EQ(score.stavescale, 0.275);
    EXPECT_TRUE(score.naturalsinkeychange);
    EXPECT_EQ(o.scorefont.name, "Georgia");
    EXPECT_EQ(o.scorefont.style, sv::fontitalic);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(score.scorefonts[i].name, fontsbefore[i].name) << i;
        EXPECT_EQ(score.scorefonts[i].size, fontsbefore[i].size) << i;
        EXPECT_EQ(score.scorefonts[i].style, fontsbefore[i].style) << i;
        // Character sets 0 and 1 count as the same here, so a font saved with one may come back
        // with the other.
        EXPECT_EQ(score.scorefonts[i].charset == 0 ? 1 : score.scorefonts[i].charset,
                  fontsbefore[i].charset == 0 ? 1 : fontsbefore[i].charset) << i;
    }

    EXPECT_NE(first.find("\r\n  ngroups 1;  nfonts 2;\r\n"), std::string::npos);
    // A rest leaves out what only notes show; default patches write no key.
    EXPECT_NE(first.find("\r\nObject 7 [ x 110; y 214; sy 15; gaset $8; typ=note; p 4; s 2; d 2; rest=Y;]\r\n"),
              std::string::npos);
    // Follows from the formulas in add: kind 27 gives sy 37 and gaset $1a, and y is 220 - 6.
    EXPECT_NE(first.find("\r\nObject 33 [ x 340; y 214; sy 37; gaset $1a; typ=newpatch;]\r\n"), std::string::npos);
    // With no patch key in the file, the reader has to leave the default of -1.
    EXPECT_EQ(score.staves[1]->objects[33].patch.cpatch2, -1);

    // Writing the score that was read must give the same text again, which also covers values the
    // field checks above leave out. The headers are cut off since they may differ.
    const std::string second = writtentext(score);
    EXPECT_EQ(body(second), body(first));
    for (const std::string &line : crlflines(first)) EXPECT_LE(line.size(), 204u) << line;
}

TEST_F(Documents, EveryObjectSlotReadsBackAsWritten)
{
    // The last slot, filled only by block copies, reads back like the others:
    // a symbol number left out at its default is 254 there too.
    sv::createstavezero(score);
    sv::Tstaverecord &r = *sv::appendstave(score);
    r.lines = 5;
    for (int k = 1; k < sv::objectslots; ++k) {
        sv::Tobjectrecord &o = r.objects[k];
        sv::initobjectkind(o, sv::oknote);
        // Each object carries its slot number as x, so one read into the wrong slot is recognised.
        o.x = static_cast<int16_t>(k);
    }
    // The slots were filled directly by index, so the count has to be set by hand; the writer
    // needs it to know how many objects there are.
    r.nobj = sv::objectslots - 1;
    // Covers staves 0 to 1, which is the whole of this score.
    const std::string text = sv::writepreparedscoretext(score, "full.svq", sv::Tsavescope{0, 1});
    sv::resetscore(doc, session);
    const sv::Ttaggedread read = readtext(score, text);
    ASSERT_EQ(read.status, 0) << read.error;
    const sv::Tobjectrecord &last = score.staves[1]->objects[sv::objectslots - 1];
    EXPECT_EQ(last.x, sv::objectslots - 1);
    EXPECT_EQ(last.sy, 254);
    EXPECT_EQ(last.typ, sv::oknote);
}

TEST_F(Documents, WriterOutputMatchesAHandCheckedFile)
{
    // One stave, one note at its defaults: the note writes only x, y, typ, p, s and d.
    sv::initscoreoptions(score.scoreoptions);
    // The values from here on must agree with the stored fixture file; changing one means changing
    // the other.
    score.scoreoptions.barnumfreq = 0;
    score.scoreoptions.proximity = 0;
    score.scoreoptions.scorefont = {true, "Times New Roman", 12, 0, 0, 1};
    score.pagesetup = {8.27, 11.69, 0.5, 0.5, 0.6, 0.6, 0, 0.3, 0.3, false, 0};
    sv::setstavescale(score, 0.3);
    sv::Tstaverecord &z = *sv::createstavezero(score);
    z.invisible = true;
    z.pagen = 1;
    z.lines = 5;
    sv::Tstaverecord &r = *sv::appendstave(score);
    r.sy = 100;
    r.miny = 60;
    r.maxy = 140;
    r.minx = 25;
    r.maxx = 700;
    r.pagen = 1;
    r.lines = 5;
    // Sets the object count to 1 and picks that slot in one expression.
    sv::Tobjectrecord &n = r.objects[r.nobj = 1];
    sv::initobjectkind(n, sv::oknote);
    n.x = 120;
    n.y = 100;
    n.note.s = 3;

    const std::string written = sv::writepreparedscoretext(score, "one-note.svq", sv::Tsavescope{0, 1});
    const std::string expected = documenttest::readfile(fixture("one-note-plain.svq"));
    // Stops here when the fixture cannot be read, before body would throw on the empty text.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(body(written), body(expected));
    const auto lines = crlflines(written);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_EQ(lines[0], "SV#6C0400 data file");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "FILEHEADER");
    EXPECT_EQ(lines[3], " [");
    EXPECT_EQ(lines[4], " fileversion 801;");
    std::vector<std::string> keys;
    // Header lines begin with a space, so the key runs from position 1 to the next space: "
    // fileversion 801;" has it at 12, which gives the 11 characters of fileversion. The scan
    // starts after the opening bracket and ends at the closing one.
    for (size_t i = 4; i < lines.size() && lines[i] != " ]"; ++i) keys.push_back(lines[i].substr(1, lines[i].find(' ', 1) - 1));
    EXPECT_EQ(keys, (std::vector<std::string>{"fileversion", "progname", "progver", "filename", "maker", "userlev",
                                              "datestamp", "osver", "memory", "screentype", "screenppi"}));
    // The memory load is the system's memory status: reclaimable cache counts as available.
    for (const std::string &line : lines)
        if (line.rfind(" memory \"", 0) == 0) {
            uint32_t load = 0;
            uint64_t available = 0, pagefile = 0;
            sv::memorystatus(load, available, pagefile);
            // Nine characters precede the number, and stoi stops at the first character that is no
            // digit. The margin of 5 allows for the load changing between the writing and this
            // second reading.
            EXPECT_NEAR(std::stoi(line.substr(9)), int(load), 5) << line;
        }
    // A template leaves out what identifies the machine and the user.
    const auto templ = crlflines(sv::writepreparedscoretext(score, "t.svt", sv::Tsavescope{0, 1, true}));
    keys.clear();
    for (size_t i = 4; i < templ.size() && templ[i] != " ]"; ++i) keys.push_back(templ[i].substr(1, templ[i].find(' ', 1) - 1));
    // Compared with the full list above, maker, userlev, osver, memory and screentype are gone.
    EXPECT_EQ(keys, (std::vector<std::string>{"fileversion", "progname", "progver", "filename", "datestamp", "screenppi"}));
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    // The first line feed in the text must be the one belonging to the first carriage return, so
    // no bare line feed comes before it.
    EXPECT_EQ(written.find('\n'), written.find("\r\n") + 1);
}

// Saves close together write the memory line read for the first of them;
// a save a second or more after that reading, or one the clock puts before
// it, reads the system's figures again.
TEST(Memoryline, ReadAgainOnlyOnceASecondHasPassed)
{
    using namespace std::chrono_literals;
    // Time is passed in as a value, so the test needs no waiting and can also step backwards.
    const sv::Tmemoryline::Tclock::time_point start{100s};
    struct Tcase {
        std::chrono::milliseconds after;
        std::string line;
    };
    // The order matters, since each case starts from the reading the earlier ones left. The
    // reading taken at 1000 ms still serves at 1500; at 2400 it is 1400 ms old and is replaced.
    // Going back to 500 ms puts the clock before that reading, which forces a fourth, and 600 ms
    // reuses it.
    const std::vector<Tcase> cases = {
        {0ms, "reading 1"},    {1ms, "reading 1"},    {999ms, "reading 1"}, {1000ms, "reading 2"},
        {1500ms, "reading 2"}, {2400ms, "reading 3"}, {500ms, "reading 4"}, {600ms, "reading 4"},
    };
    sv::Tmemoryline line;
    int reads = 0;
    // The number in the text tells which call produced it, so a repeated line proves that no new
    // reading was made.
    const auto read = [&reads] { return "reading " + std::to_string(++reads); };
    for (const Tcase &c : cases) EXPECT_EQ(line.at(start + c.after, read), c.line) << c.after.count() << " ms";
}

TEST_F(Documents, EscapesWriteAndReadBack)
{
    // A quote becomes `Q and a backquote is doubled; the four control characters become `b, `n, `#
    // and a backquote followed by a space.
    EXPECT_EQ(sv::escapescoretext("a\"b`c\x1d\x1c\x1b\x1e"), "a`Qb``c`b`n`#` ");
    EXPECT_EQ(sv::unescapescoretext("a`Qb``c`b`n`#` "), "a\"b`c\x1d\x1c\x1b\x1e");
    // An unknown pair such as `x stays as it is, and so does a lone backquote at the end, while `b
    // between them is still converted.
    EXPECT_EQ(sv::unescapescoretext("`x`b`"), "`x\x1d`");
    // Line ends become `r and `l. A literal `r in the text is written ``r, so reading it back does
    // not produce a carriage return.
    EXPECT_EQ(sv::escapescoretext("a\rb\nc`r"), "a`rb`lc``r");
    EXPECT_EQ(sv::unescapescoretext("a`rb`lc``r"), "a\rb\nc`r");

    buildrichscore(doc, session);
    const std::string text = writtentext(score);
    EXPECT_NE(text.find("fstr \"Allegro `#`n`b`  ``x `Qcon`Q brio\";"), std::string::npos);
    sv::resetscore(doc, session);
    ASSERT_EQ(readtext(score, text).status, 0);
    EXPECT_EQ(score.staves[1]->objects[22].ftext.fstr, "Allegro \x1b\x1c\x1d\x1e `x \"con\" brio");
    EXPECT_EQ(score.staves[0]->objects[1].text.text, "Title `Q\"");
}

TEST_F(Documents, ScrambledSaveReadsBackAndDescramblesIndependently)
{
    buildrichscore(doc, session);
    const std::string name = path("saved.svq");
    sv::writepreparedscorefile(score, name, sv::Tsavescope::whole(score));
    // The plain text has to be fetched now, because scrambling rewrites the same file.
    const std::string plain = documenttest::readfile(name);
    sv::scramblescorefile(name);
    const std::string scrambled = documenttest::readfile(name);
    const std::vector<std::string> lines = crlflines(scrambled);
    // The first line is exempt from these rules. The others consist of groups of five characters,
    // all printable and none a space.
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        EXPECT_EQ(line.size() % 5, 0u);
        EXPECT_LE(line.size(), 255u);
        for (char c : line) ASSERT_TRUE(c >= '!' && c <= '~');
    }
    // Undoes the scrambling with the test helper rather than the reader, so an error shared by the
    // program's writing and reading would still show.
    EXPECT_EQ(descramble(scrambled), trimmedlines(plain));

    closescore(doc, session);
    const sv::Ttaggedread rr = readfile(score, name);
    ASSERT_EQ(rr.status, 0) << rr.error;
    // Reading the scrambled file must leave no key set afterwards.
    EXPECT_EQ(sv::scramblekey, 0);
    EXPECT_EQ(body(sv::writepreparedscoretext(score, name, sv::Tsavescope::whole(score))), body(plain));
}

TEST_F(Documents, LongValuesStayWholeWithinShortLines)
{
    buildrichscore(doc, session);
    std::string description;
    // Every seventh piece, starting with the first, is made of characters that need escaping, so
    // the written value is longer than the 255 characters kept by the resize below.
    for (int i = 0; description.size() < 255; ++i) description += (i % 7 == 0) ? "`\"\x1e " : "word ";
    description.resize(255);
    score.scoreoptions.description = description;
    std::string name(255, ' ');
    // Puts a backquote at positions 39, 79 and so on up to 239, with letters between them.
    for (size_t i = 0; i < name.size(); ++i) name[i] = i % 40 == 39 ? '`' : static_cast<char>('a' + i % 26);
    score.staves[2]->sname = name;
    // Fills all 208 entries with three-digit values, from 100 to 127, which makes a long list.
    for (int row = 0; row < 16; ++row)
        for (int line = 0; line < 13; ++line) score.staves[2]->percmap[row][line] = static_cast<uint8_t>(100 + row + line);
    sv::Tobjectrecord &l = score.staves[2]->objects[++score.staves[2]->nobj];
    sv::initobjectkind(l, sv::okline);
    l.x = 90;
    l.line.count = 30;
    // Thirty numbers of five digits each, from 65534 down to 65505, again too long to share a line
    // with much else.
    for (int i = 1; i <= 30; ++i) l.line.pedpts[i] = static_cast<uint16_t>(65535 - i);

    const std::string file = path("long.svq");
    sv::writepreparedscorefile(score, file, sv::Tsavescope::whole(score));
    const std::string plain = documenttest::readfile(file);
    for (const std::string &line : crlflines(plain)) EXPECT_LE(line.size(), 204u) << line;
    sv::scramblescorefile(file, 'k');
    // Scrambled lines may be longer than plain ones: 204 is 51 groups of four, 255 is 51 groups of
    // five.
    for (const std::string &line : crlflines(documenttest::readfile(file))) EXPECT_LE(line.size(), 255u);

    sv::resetscore(doc, session);
    const sv::Ttaggedread read = readfile(score, file);
    ASSERT_EQ(read.status, 0) << read.error;
    EXPECT_EQ(score.scoreoptions.description, description);
    EXPECT_EQ(score.staves[2]->sname, name);
    for (int row = 0; row < 16; ++row)
        for (int line = 0; line < 13; ++line) EXPECT_EQ(score.staves[2]->percmap[row][line], 100 + row + line);
    const sv::Tlinedata &back = score.staves[2]->objects[score.staves[2]->nobj].line;
    // Stops on a wrong count, since the loop below reads that many points.
    ASSERT_EQ(back.count, 30);
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(back.pedpts[i], 65535 - i);
}

// Wherever the line break of a long value falls, an escape pair stays on
// one line: some shift of a run of quotes (each written "`Q") puts a pair
// exactly across the break.
TEST_F(Documents, EscapeAtALineBreakIsNeverSplit)
{
    for (size_t shift = 0; shift < 4; ++shift) {
        buildrichscore(doc, session);
        std::string name(shift, 'a');
        // The rest of the 255 characters are quotes, so the value takes 510 - shift characters
        // once escaped. Each extra letter at the front moves all pairs by one position against the
        // line break.
        name.resize(255, '"');
        score.staves[2]->sname = name;
        const std::string text = sv::writepreparedscoretext(score, "q.svq", sv::Tsavescope::whole(score));
        int broken = 0;
        for (const std::string &line : crlflines(text)) {
            EXPECT_LE(line.size(), 204u) << shift;
            // A broken value's line ends in the break's backquote after
            // whole pairs: an even count of backquotes before it.
            if (line.find("sname") != std::string::npos || (!line.empty() && line[0] == '`')) {
                // Lines of the value that do not end in a backquote were not broken and need no
                // check.
                if (line.back() != '`') continue;
                ++broken;
                size_t ticks = 0;
                while (ticks < line.size() && line[line.size() - 1 - ticks] == '`') ++ticks;
                // An odd run means whole pairs followed by the single backquote of the break; an
                // even one would mean the break had cut into a pair.
                EXPECT_EQ(ticks % 2, 1u) << shift << ": " << line;
                EXPECT_EQ(line[line.size() - 2], 'Q') << shift << ": " << line;
            }
        }
        EXPECT_EQ(broken, 2) << shift; // 255 pairs need three lines
        sv::resetscore(doc, session);
        const sv::Ttaggedread read = readtext(score, text);
        ASSERT_EQ(read.status, 0) << shift << ": " << read.error;
        EXPECT_EQ(score.staves[2]->sname, name) << shift;
    }
}

TEST_F(Documents, StaveRangesAndTemplates)
{
    buildrichscore(doc, session);
    // A page number other than 1 on the only stave saved, so the renumbering checked below is a
    // real change.
    score.staves[2]->pagen = 5;
    // A range numbers its sections from 1 and its pages from the first stave.
    const std::string range = sv::writepreparedscoretext(score, "part.svq", sv::Tsavescope{2, 2, false, true, -1});
    EXPECT_NE(range.find(" staves 1;"), std::string::npos);
    EXPECT_NE(range.find(" partial=Y;"), std::string::npos);
    EXPECT_NE(range.find("STAVE 1 /1\r\n"), std::string::npos);
    EXPECT_EQ(range.find("STAVE 0"), std::string::npos);
    // This note in the text keeps the stave numbers of the full score, although the section itself
    // is numbered 1.
    EXPECT_NE(range.find("{Total 1 objects on staves 2-2}"), std::string::npos);
    closescore(doc, session);
    sv::Ttaggedread read = sv::replacewithtaggedscoretext(score, range);
    ASSERT_EQ(read.status, 0);
    EXPECT_TRUE(read.partial);
    EXPECT_FALSE(read.istemplate);
    EXPECT_EQ(score.stavecount, 1);
    EXPECT_EQ(score.staves[1]->pagen, 1);
    // Group number 130 belongs to the second stave of the rich score, which shows that the right
    // stave was saved.
    EXPECT_EQ(score.staves[1]->midiU, 130);

    // A template: no maker, pages from 1, and its description dropped on reading.
    buildrichscore(doc, session);
    const std::string templ = sv::writepreparedscoretext(score, "t.svt", sv::Tsavescope{0, score.stavecount, true});
    EXPECT_EQ(templ.find(" maker "), std::string::npos);
    EXPECT_NE(templ.find(" template=Y;"), std::string::npos);
    closescore(doc, session);
    read = sv::replacewithtaggedscoretext(score, templ);
    ASSERT_EQ(read.status, 0);
    EXPECT_TRUE(read.istemplate);
    EXPECT_FALSE(read.partial);
    EXPECT_TRUE(score.scoreoptions.description.empty());
    // The rich score has this stave on page 2, so the template must have moved it to page 1.
    EXPECT_EQ(score.staves[1]->pagen, 1);
}

TEST_F(Documents, VerboseObjectLinesReadAlike)
{
    buildrichscore(doc, session);
    const std::string plain = writtentext(score);
    // Switches on the longer object lines for the next writing only; the option lives outside the
    // score, so it is reset straight away to keep later writings plain.
    sv::debugoptions.set('2' - 32);
    const std::string verbose = writtentext(score);
    sv::debugoptions.reset();
    EXPECT_NE(verbose.find(" Object 6 {of 33, stave 1} [ x 100; y 214; sy 15; gaset $8; typ=note; p -3;"), std::string::npos);
    closescore(doc, session);
    const sv::Ttaggedread read = readtext(score, verbose);
    ASSERT_EQ(read.status, 0) << read.error;
    // Once read, the longer form must leave no trace: written again with the option off, the score
    // gives the plain text.
    EXPECT_EQ(body(writtentext(score)), body(plain));
}

} // namespace
