/*
 * Initialises score records, manages the block storage behind a stave's object slots, converts
 * staves to and from flat images, and keeps the table that owns the staves. Slot storage is
 * allocated raw and cleared only when a slot is claimed, so the used count marks where valid
 * contents end. Records are cleared, copied and compared as bytes, which is why clearing covers
 * padding too. Table routines keep staves 1..stavecount contiguous by moving ownership, so a
 * record stays at its address when its number changes.
 */
#include "model/common.h"

#include <algorithm>

namespace sv {

Tnotedata defaultnote = [] {
    Tnotedata n{};
    n.d = 3;
    n.s = 3;
    return n;
}();

Tpagesetup defaultpagesetup;

void initobjectrecord(Tobjectrecord &o)
{
    std::memset(static_cast<void *>(&o), 0, sizeof o);
    o.sy = nosymbol;
    o.typ = oknothing;
}

// A kind outside the enumeration matches no case and leaves a cleared record carrying that kind
// number.
void initobjectkind(Tobjectrecord &o, uint8_t kind)
{
    initobjectrecord(o);
    o.typ = static_cast<Tobjectkind>(kind);
    switch (Tobjectkind(kind)) {
    case oknote:
        o.note.d = 3;
        break;
    case okhairpin:
        o.hairpin.deep = 1;
        o.hairpin.hvol = 127;
        break;
    case okcurve:
        o.curve.cgrad = 90;
        break;
    case okpatch:
        o.patch.cpatch1 = -1;
        o.patch.cpatch2 = -1;
        break;
    case okclef: case okkeysig: case oktimesig: case okcommontime: case okbarline: case okother: case okaccidental:
    case oknothing: case okoldtext: case oktie: case okline: case oksymbol: case okarpeggiando: case okdynamic:
    case oktext: case okdrawobject: case okslur: case okheadertext: case okfootertext: case okfulltext:
    case okstavename: case okarc: case oktempo: case okhairpinend: case okothersym:
        break;
    }
}

void initstavefields(Tstaverecord &r)
{
    // Only the fields' part of the record is wiped; zeroing the whole record would lose the block
    // pointers of its objects and leak their storage.
    std::memset(static_cast<void *>(static_cast<Tstavefields *>(&r)), 0, sizeof(Tstavefields));
}

void initstaverecord(Tstaverecord &r)
{
    initstavefields(r);
    // The storage stays for the record's next contents: a stave read in
    // place takes no allocation.
    r.objects.clearfrom(0);
}

namespace {

// Slots 1..maxobjects start as initobjectrecord leaves them, the work slot
// 0 and the spare last slot as zeros.
const std::array<Tobjectrecord, 2> clearedslots = [] {
    std::array<Tobjectrecord, 2> c;
    std::memset(static_cast<void *>(c.data()), 0, sizeof c);
    initobjectrecord(c[1]);
    return c;
}();

} // namespace

const Tobjectrecord &Tobjectslots::cleared(int k)
{
    // The range test serves as the index: false picks the all-zero entry, true the cleared object.
    return clearedslots[k >= 1 && k <= maxobjects];
}

void Tobjectslots::claim(int k)
{
    if (k < 0 || k >= objectslots) throw std::out_of_range("object slot " + std::to_string(k));
    allocate(k >> blockbits);
    // Skipped slots are filled as well, since their storage is still raw. With 3 slots used,
    // claiming slot 10 clears 3..10 and makes used_ 11.
    for (int i = used_; i <= k; ++i) blocks_[i >> blockbits][i & (blockslots - 1)] = cleared(i);
    used_ = int16_t(std::max<int>(used_, k + 1));
}

// Blocks already held stay where they are, which keeps references to their objects valid. With 1
// block held and last 3, one allocation of 24 slots supplies blocks 1..3, and only bit 1 of runs_
// is set because only that block's address may be passed to delete.
void Tobjectslots::allocate(int last)
{
    if (last < held_) return;
    const int first = held_;
    // Left unwritten: a slot is cleared when it is claimed.
    auto *run = static_cast<Tobjectrecord *>(::operator new(sizeof(Tobjectrecord) * std::size_t(last + 1 - first) * blockslots));
    for (int b = first; b <= last; ++b) blocks_[b] = run + (b - first) * blockslots;
    runs_ |= 1u << first;
    held_ = int16_t(last + 1);
}

// Gaps are overwritten with cleared slots, while the tail is dropped just by lowering used_. With
// 6 used and {1,3} written, slots 0 and 2 are cleared and used_ becomes 4.
void Tobjectslots::settle(const Tobjectset &written)
{
    int last = -1;
    for (int i = 0; i < used_; ++i) {
        if (written[size_t(i)]) last = i;
        else blocks_[i >> blockbits][i & (blockslots - 1)] = cleared(i);
    }
    used_ = int16_t(last + 1);
}

// Storage is obtained before anything is copied, so a failed allocation leaves the target as it
// was. Blocks the target already holds are reused. With 11 slots used, the copies are 8 and 3
// records.
void Tobjectslots::assign(const Tobjectslots &other)
{
    if (other.used_ > 0) allocate((other.used_ - 1) >> blockbits);
    for (int b = 0; b * blockslots < other.used_; ++b) {
        const int n = std::min(blockslots, other.used_ - b * blockslots);
        std::memcpy(static_cast<void *>(blocks_[b]), other.blocks_[b], sizeof(Tobjectrecord) * std::size_t(n));
    }
    used_ = other.used_;
}

void Tobjectslots::pack()
{
    // Clearing the lowest set bit leaves zero when there is at most one allocation, so the blocks
    // are already contiguous: 0b001 returns here, 0b101 goes on to repack.
    if ((runs_ & (runs_ - 1)) == 0) return;
    Tobjectslots packed;
    packed.assign(*this);
    *this = std::move(packed);
}

bool Tobjectslots::sameas(const Tobjectslots &other) const
{
    if (used_ != other.used_) return false;
    for (int b = 0; b * blockslots < used_; ++b) {
        const int n = std::min(blockslots, used_ - b * blockslots);
        if (std::memcmp(blocks_[b], other.blocks_[b], sizeof(Tobjectrecord) * std::size_t(n)) != 0) return false;
    }
    return true;
}

void Tobjectslots::release() noexcept
{
    for (int b = 0; b < held_; ++b) {
        // Blocks inside a run point into the middle of an allocation, so only the first block of
        // each run is freed.
        if (runs_ & (1u << b)) ::operator delete(blocks_[b]);
        blocks_[b] = nullptr;
    }
    used_ = held_ = 0;
    runs_ = 0;
}

void staveimage(const Tstaverecord &r, Tstaveimage &image)
{
    std::memcpy(static_cast<void *>(&image.fields), static_cast<const Tstavefields *>(&r), sizeof image.fields);
    for (int k = 0; k < objectslots; ++k) image.objects[k] = r.objects[k];
}

void stavefromimage(const Tstaveimage &image, Tstaverecord &r, int used)
{
    std::memcpy(static_cast<void *>(static_cast<Tstavefields *>(&r)), &image.fields, sizeof image.fields);
    // A negative count means finding the end by trimming trailing slots that match the cleared
    // bytes. If slot 4 is the last that differs, used ends as 5 and slots 5..251 take no storage.
    if (used < 0) {
        used = objectslots;
        while (used > 0 && std::memcmp(&image.objects[used - 1], &Tobjectslots::cleared(used - 1), sizeof(Tobjectrecord)) == 0)
            --used;
    }
    r.objects.clearfrom(used);
    for (int k = 0; k < used; ++k) r.objects[k] = image.objects[k];
}

// Sets only these fields, so the rest must have been cleared beforehand.
void initnewstave(const Tscore &score, Tstaverecord &r, int32_t y, int16_t left, int16_t right, uint16_t page)
{
    r.sy = y;
    r.minx = left;
    r.maxx = right;
    r.bracket = false;
    r.pagen = page;
    r.lines = 5;
    r.size = 0;
    const bool piped = score.scoreoptions.spin == 1;
    r.xpose = piped ? 1 : 0;
    r.impliedkeysig = piped ? 2 : 0;
}

void initscoreoptions(Tscoreoptions &o)
{
    o = Tscoreoptions{};
    o.pulse = 3;
    o.spacing = 3;
    o.barnumfreq = 5;
    o.tempo = 120;
    o.startpage = 1;
    o.fullbarrest = 1;
    o.lsg = 30;
    o.pnpos = 4;
    o.proximity = 5;
    o.neaten1 = 1;
    o.notspin = true;
}

void setstavescale(Tscore &score, double scale)
{
    score.stavescale = scale;
    // The first line spacing is 8, so this is 32 / scale: scale 2 gives 16. The test keeps a zero
    // scale out of the division.
    score.pixelsperinch = scale > 0 ? 4.0 * linespacing[0] / scale : 0.0;
}

std::unique_ptr<Tstaverecord> newstaverecord()
{
    // The fields start indeterminate here, so the initialisation must run before the record is
    // handed out; the slot table has its own initialisers.
    auto r = std::make_unique_for_overwrite<Tstaverecord>();
    initstaverecord(*r);
    return r;
}

Tstaverecord *createstavezero(Tscore &score)
{
    score.staves[0] = newstaverecord();
    score.staves[0]->invisible = true;
    score.staves[0]->sy = 0;
    return score.staves[0].get();
}

Tstaverecord *appendstave(Tscore &score)
{
    return insertstaverecord(score, static_cast<uint16_t>(score.stavecount + 1));
}

Tstaverecord *insertstaverecord(Tscore &score, uint16_t k)
{
    if (score.stavecount >= maxstaves || k < 1 || k > score.stavecount + 1) return nullptr;
    // Runs from the top down so that no entry is overwritten before it has moved. Inserting at 2
    // among 4 staves moves 4 to 5, 3 to 4, then 2 to 3.
    for (int s = score.stavecount; s >= k; --s) score.staves[s + 1] = std::move(score.staves[s]);
    score.staves[k] = newstaverecord();
    ++score.stavecount;
    return score.staves[k].get();
}

bool removestaverecord(Tscore &score, uint16_t k)
{
    if (k < 1 || k > score.stavecount) return false;
    score.staves[k].reset();
    // Runs upward, each move filling the entry just emptied: removing 2 of 4 moves 3 to 2, then 4
    // to 3.
    for (int s = k; s < score.stavecount; ++s) score.staves[s] = std::move(score.staves[s + 1]);
    score.staves[score.stavecount].reset();
    --score.stavecount;
    return true;
}

void freestaves(Tscore &score)
{
    for (auto &p : score.staves) p.reset();
    score.stavecount = 0;
}

} // namespace sv
