/*
 * Turns one note record into lines of labelled text and sends them to the report window.
 * notereport picks the focus object or the first selection entry, copies it out of the score and
 * looks up the tempo at its stave and x. notereportlines then formats that copy without touching
 * the score. Coded fields go through pick, which turns a code into a word; counts and coordinates
 * are printed as numbers.
 */
#include "model/notereport.h"

#include "model/score.h"
#include "model/selection.h"
#include "model/session.h"
#include "services/terminology.h"
#include "services/uihooks.h"

#include <cmath>

namespace sv {

namespace {

// The names are string literals, so the returned pointer stays valid after a braced list passed as
// a temporary vector is gone. A code past the end of the list gives "?" instead of a read outside
// it.
const char *pick(const std::vector<const char *> &names, unsigned i)
{
    return i < names.size() ? names[i] : "?";
}

std::string tf(bool b) { return b ? "T" : "F"; }
std::string truefalse(bool b) { return b ? "True" : "False"; }
std::string num(long long n) { return std::to_string(n); }
std::string point(long long x, long long y) { return "(" + num(x) + "," + num(y) + ")"; }

// Indexed by the duration code, so both tables must keep the same order: code 3 is Crotchet here
// and Quarter note in the other.
const std::vector<const char *> britishnames = {"Breve",     "Semibreve",      "Minim",
                                                "Crotchet",  "Quaver",         "Semiquaver",
                                                "Demisemiquaver", "Hemidemisemiquaver", "No change"};
const std::vector<const char *> americannames = {"Double whole note",  "Whole note",         "Half note",
                                                 "Quarter note",       "Eighth note",        "Sixteenth note",
                                                 "Thirty-second note", "Sixty-fourth note", "No change"};

} // namespace

std::vector<std::string> notereportlines(const std::string &heading, const Tobjectrecord &o, Tobjecttempo t)
{
    const Tnotedata &n = o.note;
    std::vector<std::string> l;
    l.push_back(heading);
    l.push_back("Position=" + point(o.x, o.y));
    l.push_back(std::string(pick(language == 0 ? britishnames : americannames, n.d)) + "   pitch " + num(n.p) +
                "  dots:" + num(n.dots));
    l.push_back(pick({"Stem up", "Stem down", "No stem", "Automatic stem", "No change", "Twin stems"}, n.s));
    l.push_back("Rest=" + truefalse(n.rest));
    l.push_back(std::string("Size ") +
                pick({"Normal", "Small", "Style 3", "Style 4", "X-headed", "Acciaccatura", "Nochange"}, n.nsize));
    l.push_back("Cue size=" + truefalse(n.cue));
    l.push_back("Length incr=" + num(n.linc) + " noshorten=" + pick({"No", "Yes", "??"}, uint8_t(n.xautosh)));
    l.push_back("Beam back to: " + num(n.b_lf) + "   Up=" + tf(n.b_bup) + " Down=" + tf(n.b_bdn));
    l.push_back("Beam on to: " + num(n.b_rt) + "   Up=" + tf(n.boup) + " Down=" + tf(n.bodn));
    l.push_back("Single beam=" + truefalse(n.singleb) + "   Flat=" + truefalse(n.flatb));
    l.push_back(std::string("Stacc = ") + pick({"None", ".", "'", ". Tail", "' tail", "nochange"}, n.stac));
    l.push_back(std::string("Emphasis=") +
                pick({"None", "Bar", ">", "Marcato", "BarTail", "> Ttail", "MarcatoTail", "Nochange"}, n.emp));
    l.push_back("Tie left = " + num(n.t_lf) + "   right=" + num(n.t_rt) + " over=" + truefalse(n.t_ov));
    l.push_back(std::string("Head=") + pick({"Normal", "Cross", "Diamond", "White", "None", "slash", "Circle",
                                             "Square", "Xcircle", "Triangle", "Delta", "Shape11", "Shape12",
                                             "Shape13"},
                                            n.head));
    l.push_back("Tremulobars = " + num(n.tbars) + " Beam/stem: " + tf(n.btrem) + "/" + tf(n.strem));
    // One value holds both numbers: the low byte is printed first and what lies above it after the
    // slash, so 0x0203 shows as 3/2.
    l.push_back("Dur mod = " + num(n.dm & 0xFF) + "/" + num(n.dm >> 8));
    // Rounding comes before num, which takes an integer and would cut the fraction off: 99.6
    // prints as 100, not 99. The factor is shown as a percentage, so 0.75 becomes 75%.
    l.push_back("Tempo (cpm x factor)=" + num(std::llrint(t.objecttempo)) + " x " +
                num(std::llrint(double(t.tempofactor) * 100)) + "%");
    l.push_back("");
    l.push_back("Showtail=" + truefalse(n.showtail));
    l.push_back("Wrongside=" + truefalse(n.wrongside));
    l.push_back("Stemstart=" + point(n.stemstartx, n.stemstarty));
    l.push_back("Stemend  =" + point(n.stemendx, n.stemendy));
    l.push_back("Headposx =" + num(n.headx));
    l.push_back("Leftlim  =" + num(n.leftlimit));
    l.push_back("Rightlim =" + num(n.rightlimit));
    l.push_back("Partnumb =" + num(n.partno));
    l.push_back("Validated=" + truefalse(n.validated));
    l.push_back(n.velocityinvalid ? "Velocity not valid" : "Velocity = " + num(n.velocity));
    l.push_back("Spare1=" + num(n.spare));
    l.push_back("Spare=" + num(o.slots));
    return l;
}

void notereport(const Tscore &score, const Tsession &session, int which, const Ttempotable &tempos)
{
    Tobjectrecord o;
    std::string heading;
    uint16_t stave = 0;
    if (which == 0) {
        if (!getobject(score, session.focusstave, session.focusobject, o)) return;
        heading = "Focus object";
        stave = uint16_t(session.focusstave);
    } else {
        // Selection entries count from 1, so the count is tested before entry 1 is read here and
        // for the heading.
        if (session.selectioncount < 1 || !getselectedobject(score, session, 1, o)) return;
        heading = "Stv " + num(session.selection[1].stave) + " obj " + num(session.selection[1].object);
        stave = session.selection[1].stave;
    }
    // The report is started only once an object has been read, so the early returns above leave no
    // half-built one.
    uihooks().startreport("Note attributes");
    for (const std::string &line : notereportlines(heading, o, tempos.at(stave, o.x))) uihooks().addreportline(line);
    uihooks().showreport();
}

} // namespace sv
