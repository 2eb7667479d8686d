// Keys of the tagged score text, shared by its writer and reader.
#pragma once

#include "documents/wordtable.h"
#include "model/common.h"

#include <cstdint>
#include <string_view>

namespace sv::tagged {

// Every key the format knows, in every section. Keys written for information
// only are here too, so the reader can skip their values.
#define SV_SCORE_KEYS(X) \
    X(fileversion) X(progname) X(progver) X(filename) X(maker) X(userlev) X(datestamp) X(osver) \
    X(memory) X(screentype) X(screenppi) \
    X(title) X(description) X(width) X(height) X(topm) X(botm) X(leftm) X(rightm) X(headm) X(footm) \
    X(gutm) X(facing) X(landscape) X(stavesize) X(staves) X(pages) X(startpage) X(withpn) X(pnpos) \
    X(pnstyle) X(pnfstyle) X(pnpg1) X(pnalt) X(playwhat) X(instrument) X(neaten1) X(fullbarrest) \
    X(spin) X(natks) X(spacing) X(defss) X(lsg) X(pulse) X(preprocess) X(template_) X(partial) \
    X(barnumtype) X(boxedbarnums) X(barnumfreq) X(tempo) X(patch) X(temperament) X(proximity) \
    X(playgracenotes) X(quartertones) X(xtst) X(ngroups) X(nfonts) \
    X(group) X(groupnum) X(groupdata) \
    X(font) X(fname) X(fsize) X(fstyle) X(fcharset) X(fcolour) \
    X(stave) X(sy) X(miny) X(maxy) X(minx) X(maxx) X(sname) X(pagen) X(pagebreak) X(endsec) \
    X(invisible) X(sbarn) X(showbn) X(sheader) X(ptrack_4) X(ptrack_3) X(ptrack_2) X(ptrack_1) \
    X(ptrack0) X(ptrack1) X(ptrack2) X(ptrack3) X(ptrack4) X(join) X(bracket) X(brackdown) X(brace) \
    X(sqbrace) X(bthru) X(midiu) X(midid) X(quiet) X(uvol) X(xpose) X(ossia) X(xtnl) X(xt2) X(lines) \
    X(stype) X(tabp) X(capo) X(percmap) X(tabsize) X(size) X(nobj) X(object) \
    X(x) X(y) X(gaset) X(typ) X(sypar1) X(sypar2) X(sypar3) X(sypar4) X(sypar5) X(sypar6) X(sypar7) \
    X(sypar8) X(spare) X(omag) \
    X(clef) X(csize) X(up8) X(dn8) X(ks) X(nat) X(top) X(bot) X(fig1) X(spec) \
    X(btyp) X(bn) X(fbn) X(bind) X(show) \
    X(p) X(m) X(s) X(st) X(d) X(rest) X(dots) X(naccid) X(nalink) X(emp) X(stac) X(tbars) X(btrem) \
    X(strem) X(head) X(white) X(legato) X(dm) X(cue) X(t_lf) X(t_rt) X(t_ov) X(nsize) X(b_lf) X(b_rt) \
    X(linc) X(fbx) X(fby) X(flatb) X(flatt) X(dottie) X(invtie) X(singleb) X(b_bup) X(b_bdn) X(boup) \
    X(bodn) X(bar) X(xautosh) \
    X(ap) X(atyp) X(asz) X(abrk) X(auser) X(datx) \
    X(relx) X(rely) X(ltyp) X(ldep) X(seg) X(gap) X(leg) X(legdir) X(wend) X(arrowtype) X(lglobal) \
    X(pedpts) X(lid) \
    X(cdep) X(c_lf) X(c_rt) X(cminy) X(cmaxy) X(catt) X(cgrad) X(cglobal) X(cid) \
    X(rot) X(rep) X(oglobal) X(repx) X(repy) \
    X(ntw) X(aup) X(adn) \
    X(text) X(link) X(tatt) X(emel) X(ttyp) X(tal) X(ftxt) \
    X(hwid) X(high) X(deep) X(hvol) X(hglobal) X(hid) \
    X(dtyp) X(solid) X(dwhite) X(p1x) X(p1y) X(dglobal) \
    X(fstr) X(ffnt) X(flink) X(fangle) X(fmel) X(ftyp) X(fal) X(fmidi) X(fwire) X(fatt) \
    X(tdur) X(tdots) X(trel) X(tetyp) X(tbpm) X(tdur2) X(tdots2) X(tpercent) \
    X(cpatch1) X(cpatch2)

enum Key : uint16_t {
    knone = 0,
#define SV_KEY_ENUM(name) k_##name,
    SV_SCORE_KEYS(SV_KEY_ENUM)
#undef SV_KEY_ENUM
    kcount
};

namespace detail {

inline constexpr std::string_view keytexts[kcount] = {
    "",
#define SV_KEY_NAME(name) #name,
    SV_SCORE_KEYS(SV_KEY_NAME)
#undef SV_KEY_NAME
};

// The key's text as written: some are not C++ names.
constexpr std::string_view keytext(Key k)
{
    switch (k) {
    case k_template_: return "template";
    case k_ptrack_4: return "ptrack-4";
    case k_ptrack_3: return "ptrack-3";
    case k_ptrack_2: return "ptrack-2";
    case k_ptrack_1: return "ptrack-1";
    case k_midiu: return "midiU";
    case k_midid: return "midiD";
    case k_up8: return "8up";
    case k_dn8: return "8dn";
    case k_fig1: return "1fig";
    case k_abrk: return "a()";
    case k_tpercent: return "t%";
    default: return keytexts[k];
    }
}

// The keys of objects, read most, are placed first.
inline constexpr Wordtable<kcount - 1, 10> keytable([](size_t i) { return keytext(static_cast<Key>(i + 1)); },
                                                    k_x - 1);

} // namespace detail

// The key of a token in any letter case; knone when the format has no such key.
inline Key findkey(std::string_view text)
{
    return static_cast<Key>(detail::keytable.find(text) + 1);
}

// As findkey, for a token of n bytes at t whose first eight bytes may all
// be read.
[[gnu::always_inline]] inline Key findkeypadded(const char *t, size_t n)
{
    return static_cast<Key>(detail::keytable.findpadded(t, n) + 1);
}

// The key's text as written ("ptrack-4", "midiU", "8up", "t%" ...).
std::string_view keyname(Key k);

// The words of durationkeywords and the kinds' keywords, for callers that look
// them up in place.
extern const Wordtable<9, 5> durationtable;
extern const Wordtable<objectkindcount, 7> objectkindtable;

// Index in durationkeywords, clefkeywords or the kinds' keywords, letters in any
// case; -1 when none.
int durationindex(std::string_view text);
int clefindex(std::string_view token);
int objectkindindex(std::string_view text);

} // namespace sv::tagged
