// The object keys of the tagged score text as the reader takes them: which
// kinds each key belongs to and the record field its value goes to.
#pragma once

#include "documents/readwrite_keys.h"
#include "model/common.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sv::tagged {

// Whether a key belongs to the payload of a kind. Kinds share one payload
// area, so a key of another kind would set bytes this kind reads as
// something else (a flag holding 6, say): such keys are skipped.
constexpr bool keyfitskind(Key k, uint8_t kind)
{
    // The range tests rely on the order of the Key enumeration: a key added between two bounds
    // takes on that range's kind, and moving a bound changes which keys fit. The first test that
    // matches decides, so the final return is reached only by keys that no test names, such as k_x
    // and k_y.
    if (k >= k_clef && k <= k_dn8) return kind == okclef;
    if (k == k_ks || k == k_nat) return kind == okkeysig;
    if (k >= k_top && k <= k_spec) return kind == oktimesig;
    if (k >= k_btyp && k <= k_show) return kind == okbarline;
    if (k >= k_p && k <= k_xautosh) return kind == oknote;
    if (k >= k_ap && k <= k_datx) return kind == okaccidental;
    if (k >= k_relx && k <= k_lid) return kind == okline;
    if (k >= k_cdep && k <= k_cid) return kind == okcurve;
    if (k == k_rot || k == k_rep || k == k_repx || k == k_repy) return kind == oksymbol;
    if (k >= k_ntw && k <= k_adn) return kind == okarpeggiando;
    // The three text kinds accept the same keys, while okfulltext has a set of its own further
    // down.
    if (k == k_text || k == k_link || k == k_font || k == k_tatt || k == k_emel)
        return kind == oktext || kind == okheadertext || kind == okfootertext;
    // Both hairpin kinds take this key; the remaining hairpin keys belong to okhairpin alone.
    if (k == k_hwid) return kind == okhairpin || kind == okhairpinend;
    if (k == k_high || k == k_deep || k == k_hvol || k == k_hid) return kind == okhairpin;
    if (k >= k_dtyp && k <= k_p1y) return kind == okdrawobject;
    if (k == k_dglobal) return kind == okdrawobject;
    if (k == k_fstr || k == k_ffnt || k == k_flink || k == k_fangle || k == k_fmel || k == k_fmidi ||
        k == k_fwire || k == k_fatt)
        return kind == okfulltext;
    if (k >= k_tdur && k <= k_tpercent) return kind == oktempo;
    if (k == k_cpatch1 || k == k_cpatch2) return kind == okpatch;
    return true; // header keys
}

// How an object key is read, looked up once per key: keyfitskind as one
// bit per kind and, for a key whose value goes straight into a field, the
// field. Such a value, a number, a boolean read as 0 or 1 or a duration's
// index, is cut to the field's width as an assignment to it would.
enum class Fieldvalue : uint8_t { own, number, boolean, duration };

// One row of the lookup table. A key that the constructor below gives no field keeps value own
// with offset and size 0, and its row then serves only for the kind test.
struct Objectfield {
    std::array<bool, objectkindcount> kinds = {};
    // One byte holds the offset, so a field listed here has to begin within the first 256 bytes of
    // Tobjectrecord.
    uint8_t offset = 0;
    uint8_t size = 0;
    Fieldvalue value = Fieldvalue::own; // own: the key is read its own way
    int32_t fallback = 0;   // a number key given no value
    // A kind that validkind rejects accepts every key. That test stands first so that such a kind
    // is never used as an index.
    bool fits(uint8_t kind) const { return !validkind(kind) || kinds[kind]; }
};

// Expands to two arguments, the offset and the size, so number(k_x, SV_FIELD(x), 0) passes four
// values. declval is never evaluated here; it only gives sizeof an expression to measure.
#define SV_FIELD(member) offsetof(Tobjectrecord, member), sizeof(std::declval<Tobjectrecord &>().member)

// The whole table, indexed by Key. The constructor first fills in the kinds for every key and then
// the target field of each key whose value is stored directly. To add such a key, give it a line
// here and make sure keyfitskind places it with the right kind.
struct Objectfields {
    Objectfield key[kcount] = {};
    constexpr Objectfields()
    {
        // Asks keyfitskind about each pair of key and kind once, so that fits needs no more than
        // an array lookup.
        for (int k = 0; k < kcount; ++k)
            for (uint8_t kind = 0; kind < objectkindcount; ++kind)
                key[k].kinds[kind] = keyfitskind(static_cast<Key>(k), kind);
        // The other three lambdas end here, so each listed field passes the same size checks.
        const auto field = [&](Key k, size_t offset, size_t size, Fieldvalue value, int32_t fallback) {
            // The table is built in a constant expression, where reaching a throw is a compile
            // error. A field of eight bytes, for instance, stops the build instead of being
            // written in part.
            if (size != 1 && size != 2 && size != 4) throw "a field no number fits";
            if (value != Fieldvalue::number && size != 1) throw "a flag or duration wider than a byte";
            key[k].offset = static_cast<uint8_t>(offset);
            key[k].size = static_cast<uint8_t>(size);
            key[k].value = value;
            key[k].fallback = fallback;
        };
        const auto number = [&](Key k, size_t offset, size_t size, int32_t fallback) {
            field(k, offset, size, Fieldvalue::number, fallback);
        };
        const auto boolean = [&](Key k, size_t offset, size_t size) {
            field(k, offset, size, Fieldvalue::boolean, 0);
        };
        const auto duration = [&](Key k, size_t offset, size_t size) {
            field(k, offset, size, Fieldvalue::duration, 0);
        };
        number(k_x, SV_FIELD(x), 0);
        number(k_y, SV_FIELD(y), 0);
        // The last argument is the value for a key that stands without one; for most number keys
        // it is 0, here it is 254.
        number(k_sy, SV_FIELD(sy), 254);
        number(k_gaset, SV_FIELD(gaset), 0);
        number(k_sypar1, SV_FIELD(sypar1), 0);
        number(k_sypar2, SV_FIELD(sypar2), 0);
        number(k_sypar3, SV_FIELD(sypar3), 0);
        number(k_sypar4, SV_FIELD(sypar4), 0);
        number(k_sypar5, SV_FIELD(sypar5), 0);
        number(k_sypar6, SV_FIELD(sypar6), 0);
        number(k_sypar7, SV_FIELD(sypar7), 0);
        number(k_sypar8, SV_FIELD(sypar8), 0);
        number(k_spare, SV_FIELD(spare), 0);
        number(k_omag, SV_FIELD(omag), 0);
        number(k_ttyp, SV_FIELD(ttyp), 0);
        // Shares its field with k_ttyp above, so both spellings end up in ttyp.
        number(k_ftyp, SV_FIELD(ttyp), 0);
        number(k_csize, SV_FIELD(clef.csize), 0);
        number(k_ks, SV_FIELD(keysig.ks), 0);
        number(k_top, SV_FIELD(timesig.top), 0);
        number(k_bot, SV_FIELD(timesig.bot), 0);
        number(k_spec, SV_FIELD(timesig.spec), 0);
        number(k_btyp, SV_FIELD(barline.btyp), 0);
        number(k_bn, SV_FIELD(barline.bn), 0);
        number(k_fbn, SV_FIELD(barline.fbn), 0);
        number(k_p, SV_FIELD(note.p), 0);
        number(k_s, SV_FIELD(note.s), 0);
        // A second key for note.s, next to k_s.
        number(k_st, SV_FIELD(note.s), 0);
        number(k_dots, SV_FIELD(note.dots), 0);
        number(k_naccid, SV_FIELD(note.naccid), 0);
        number(k_nalink, SV_FIELD(note.nalink), 0);
        number(k_emp, SV_FIELD(note.emp), 0);
        number(k_stac, SV_FIELD(note.stac), 0);
        number(k_tbars, SV_FIELD(note.tbars), 0);
        number(k_head, SV_FIELD(note.head), 0);
        number(k_t_lf, SV_FIELD(note.t_lf), 0);
        number(k_t_rt, SV_FIELD(note.t_rt), 0);
        number(k_nsize, SV_FIELD(note.nsize), 0);
        number(k_b_lf, SV_FIELD(note.b_lf), 0);
        number(k_b_rt, SV_FIELD(note.b_rt), 0);
        number(k_linc, SV_FIELD(note.linc), 0);
        number(k_fbx, SV_FIELD(note.fbx), 0);
        number(k_fby, SV_FIELD(note.fby), 0);
        number(k_bar, SV_FIELD(note.bar), 0);
        number(k_ap, SV_FIELD(acc.ap), 0);
        number(k_atyp, SV_FIELD(acc.atyp), 0);
        number(k_asz, SV_FIELD(acc.asz), 0);
        number(k_datx, SV_FIELD(acc.datx), 0);
        number(k_relx, SV_FIELD(line.relx), 0);
        number(k_rely, SV_FIELD(line.rely), 0);
        number(k_ltyp, SV_FIELD(line.ltyp), 0);
        // Here a key without a value means 1, not 0; k_cdep, k_cgrad, k_deep and k_hvol below
        // likewise have fallbacks of their own.
        number(k_ldep, SV_FIELD(line.ldep), 1);
        number(k_seg, SV_FIELD(line.seg), 0);
        number(k_gap, SV_FIELD(line.gap), 0);
        number(k_leg, SV_FIELD(line.leg), 0);
        number(k_legdir, SV_FIELD(line.legdir), 0);
        number(k_wend, SV_FIELD(line.wend), 0);
        number(k_arrowtype, SV_FIELD(line.arrowtype), 0);
        number(k_lid, SV_FIELD(line.lid), 0);
        number(k_cdep, SV_FIELD(curve.cdep), 2);
        number(k_c_lf, SV_FIELD(curve.c_lf), 0);
        number(k_c_rt, SV_FIELD(curve.c_rt), 0);
        number(k_cminy, SV_FIELD(curve.cminy), 0);
        number(k_cmaxy, SV_FIELD(curve.cmaxy), 0);
        number(k_catt, SV_FIELD(curve.catt), 0);
        number(k_cgrad, SV_FIELD(curve.cgrad), 90);
        number(k_cid, SV_FIELD(curve.cid), 0);
        number(k_rot, SV_FIELD(symbol.rot), 0);
        number(k_rep, SV_FIELD(symbol.rep), 0);
        number(k_repx, SV_FIELD(symbol.repx), 0);
        number(k_repy, SV_FIELD(symbol.repy), 0);
        number(k_ntw, SV_FIELD(arpeggio.ntw), 0);
        number(k_link, SV_FIELD(text.link), 0);
        number(k_tatt, SV_FIELD(text.tatt), 0);
        number(k_emel, SV_FIELD(text.emel), 0);
        number(k_flink, SV_FIELD(ftext.flink), 0);
        number(k_fangle, SV_FIELD(ftext.fangle), 0);
        number(k_fmel, SV_FIELD(ftext.fmel), 0);
        number(k_fmidi, SV_FIELD(ftext.fmidi), 0);
        number(k_fwire, SV_FIELD(ftext.fwire), 0);
        number(k_fatt, SV_FIELD(ftext.fatt), 0);
        number(k_hwid, SV_FIELD(hairpin.hwid), 0);
        number(k_high, SV_FIELD(hairpin.high), 0);
        number(k_deep, SV_FIELD(hairpin.deep), 1);
        number(k_hvol, SV_FIELD(hairpin.hvol), 127);
        number(k_hid, SV_FIELD(hairpin.hid), 0);
        number(k_dtyp, SV_FIELD(draw.dtyp), 0);
        number(k_p1x, SV_FIELD(draw.p1x), 0);
        number(k_p1y, SV_FIELD(draw.p1y), 0);
        number(k_tdots, SV_FIELD(tempo.tdots), 0);
        number(k_tetyp, SV_FIELD(tempo.tetyp), 0);
        number(k_tbpm, SV_FIELD(tempo.tbpm), 0);
        number(k_tdots2, SV_FIELD(tempo.tdots2), 0);
        number(k_tpercent, SV_FIELD(tempo.tpercent), 0);
        // The fallback of -1 is cut to the field's width when stored, so a one-byte field would
        // hold 255. k_cpatch2 fits the same kind but gets no field here and stays own.
        number(k_cpatch1, SV_FIELD(patch.cpatch1), -1);
        // Booleans and durations take no fallback argument: their rows hold 0.
        boolean(k_up8, SV_FIELD(clef.up8));
        boolean(k_dn8, SV_FIELD(clef.dn8));
        boolean(k_nat, SV_FIELD(keysig.nat));
        boolean(k_fig1, SV_FIELD(timesig.fig1));
        boolean(k_bind, SV_FIELD(barline.bind));
        boolean(k_show, SV_FIELD(barline.show));
        boolean(k_rest, SV_FIELD(note.rest));
        boolean(k_btrem, SV_FIELD(note.btrem));
        boolean(k_strem, SV_FIELD(note.strem));
        boolean(k_white, SV_FIELD(note.white));
        boolean(k_legato, SV_FIELD(note.legato));
        boolean(k_cue, SV_FIELD(note.cue));
        boolean(k_t_ov, SV_FIELD(note.t_ov));
        boolean(k_flatb, SV_FIELD(note.flatb));
        boolean(k_singleb, SV_FIELD(note.singleb));
        boolean(k_b_bup, SV_FIELD(note.b_bup));
        boolean(k_b_bdn, SV_FIELD(note.b_bdn));
        boolean(k_boup, SV_FIELD(note.boup));
        boolean(k_bodn, SV_FIELD(note.bodn));
        boolean(k_xautosh, SV_FIELD(note.xautosh));
        boolean(k_abrk, SV_FIELD(acc.abrk));
        boolean(k_auser, SV_FIELD(acc.auser));
        boolean(k_aup, SV_FIELD(arpeggio.aup));
        boolean(k_adn, SV_FIELD(arpeggio.adn));
        boolean(k_solid, SV_FIELD(draw.solid));
        boolean(k_dwhite, SV_FIELD(draw.dwhite));
        // The stored byte is an index, not a length: in the order of durationkeywords, "1/2" is 2
        // and "1/4" is 3.
        duration(k_d, SV_FIELD(note.d));
        duration(k_tdur, SV_FIELD(tempo.tdur));
        duration(k_tdur2, SV_FIELD(tempo.tdur2));
    }
};

#undef SV_FIELD

// Being constexpr, the table is built at compile time and costs nothing at start-up; being inline,
// it is one object shared by all sources that include this header.
inline constexpr Objectfields objectfields;

// Writes a value into the record at the place the row names, keeping only the low bytes that fit.
// The row must not be an own one: its size of 0 would lead to the four-byte branch and overwrite
// the start of the record. Neither the kind nor the range is checked here, so fits has to be asked
// beforehand.
[[gnu::always_inline]] inline void setfield(Tobjectrecord &o, const Objectfield &f, int32_t value)
{
    auto *const at = reinterpret_cast<unsigned char *>(&o) + f.offset;
    if (f.size == 1) {
        *at = static_cast<unsigned char>(value);
    } else if (f.size == 2) {
        // The low 16 bits keep the sign for a signed field: -1 becomes 65535, which an int16_t
        // reads back as -1. In the one-byte case above, 300 is stored as 44.
        const uint16_t half = static_cast<uint16_t>(value);
        std::memcpy(at, &half, sizeof half);
    } else {
        // memcpy writes the bytes without assuming the type or alignment of the field behind the
        // pointer.
        std::memcpy(at, &value, sizeof value);
    }
}

} // namespace sv::tagged
