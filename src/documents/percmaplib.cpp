/*
 * Stores named percussion maps as XML, one percmap element per map, with one instrum entry for
 * each filled cell. The functions that take a Tpercmapdocument work on the tree in memory, and a
 * change reaches the disk only through save. The dialog steps at the end put their questions to
 * the user, load the library afresh from its path and, when storing or deleting, write it back
 * before they return. Names are Windows-1252 text in the program and UTF-8 in the tree, so they
 * are converted on each crossing. A sound of 0 stands for an empty cell throughout.
 */
#include "documents/percmaplib.h"
#include "documents/librarycheck.h"

#include "services/library1.h"
#include "services/libraryfiles.h"
#include "services/mydialoglib.h"
#include "services/textcodec.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace sv {

namespace {

const char *const heading = "Percussion map";
const char *const notstored = "Not stored.";

// Only casts the pointer and converts nothing: text beyond ASCII must already be UTF-8, as libxml2
// expects, which is why a map's name goes through cp1252toutf8 first.
const xmlChar *x(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

// An element without the attribute gives an empty name. xmlGetProp returns a copy the caller owns,
// so it is freed once the converted string is made.
std::string nameof(xmlNode *node)
{
    xmlChar *value = xmlGetProp(node, x("name"));
    const std::string name = value ? utf8tocp1252(reinterpret_cast<const char *>(value)) : std::string();
    xmlFree(value);
    return name;
}

bool ispercmap(xmlNode *node) { return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, x("percmap")); }

// The first match in document order wins, and case is ignored by comparing both names in upper
// case. Elements other than percmap are passed over, even when their name fits.
xmlNode *findmap(const Tpercmapdocument &library, const std::string &name)
{
    const std::string wanted = ansiuppercase(name);
    for (xmlNode *c = xmlDocGetRootElement(library.doc())->children; c; c = c->next)
        if (ispercmap(c) && ansiuppercase(nameof(c)) == wanted) return c;
    return nullptr;
}

// Reads the first child element of that name. A missing child and text that is no number both give
// 0, so an entry without a sound looks the same as one with sound 0.
int childnumber(xmlNode *node, const char *name)
{
    for (xmlNode *c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, x(name))) {
            xmlChar *content = xmlNodeGetContent(c);
            const int value = strtointdef(trimspaces(reinterpret_cast<const char *>(content), true, true), 0);
            xmlFree(content);
            return value;
        }
    return 0;
}

} // namespace

std::string percmaplibrarypath() { return libraryfolder + "PercMap.xml"; }

void Tpercmapdocument::Free::operator()(_xmlDoc *d) const { xmlFreeDoc(d); }

// Dropping blank nodes lets the tree be indented anew on saving, since libxml2 does not indent
// around text nodes. XML_PARSE_NONET keeps the parser from fetching anything over the network.
Tpercmapdocument::Tpercmapdocument(const std::string &path)
    : doc_(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET))
{
    // The other functions use the root element without testing it and rely on this check.
    if (!doc_ || !xmlDocGetRootElement(doc_.get())) throw std::runtime_error("Cannot read percussion maps " + path);
}

Tpercmapdocument::~Tpercmapdocument() = default;

void Tpercmapdocument::save(const std::string &path) const
{
    savelibraryxml(doc_.get(), path, true);
}

std::vector<std::string> librarynames(const Tpercmapdocument &library)
{
    std::vector<std::string> names;
    // Takes every element under the root, whatever its tag, whereas findmap looks at percmap
    // elements alone.
    for (xmlNode *c = xmlDocGetRootElement(library.doc())->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) names.push_back(nameof(c));
    return names;
}

int readpercmaplibrary(const Tpercmapdocument &library, const std::string &name, Tpercmap &map)
{
    // Cleared before the search, so a name that is not found leaves an empty map and not the
    // caller's old one.
    std::memset(map, 0, sizeof(Tpercmap));
    xmlNode *found = findmap(library, name);
    if (!found) return -1;
    int count = 0;
    for (xmlNode *c = found->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || !xmlStrEqual(c->name, x("instrum"))) continue;
        const int head = childnumber(c, "head"), pitch = childnumber(c, "pitch"), sound = childnumber(c, "sound");
        // Entries outside the 16 by 13 table are skipped, which keeps the indexes below in bounds.
        if (sound <= 0 || head < 0 || head > 15 || pitch < -5 || pitch > 7) continue;
        // Pitches run from -5 to 7 and columns from 0 to 12: pitch -5 goes to column 0 and pitch 2
        // to column 7. A later entry for the same cell replaces the earlier one, yet both are
        // counted.
        map[head][pitch + 5] = uint8_t(sound);
        ++count;
    }
    return count;
}

int writepercmaplibrary(Tpercmapdocument &library, const std::string &name, const Tpercmap &map)
{
    // The old element goes before the new one is added, because a search made afterwards could
    // find either. Unlinking must come before freeing, or the tree would keep pointers to freed
    // memory.
    if (xmlNode *old = findmap(library, name)) {
        xmlUnlinkNode(old);
        xmlFreeNode(old);
    }
    xmlNode *element = xmlNewChild(xmlDocGetRootElement(library.doc()), nullptr, x("percmap"), nullptr);
    xmlNewProp(element, x("name"), x(cp1252toutf8(name).c_str()));
    int count = 0;
    for (int row = 0; row < 16; ++row)
        for (int position = -5; position <= 7; ++position) {
            const int sound = map[row][position + 5];
            // Empty cells are left out, and reading restores them because it starts from a cleared
            // map.
            if (sound == 0) continue;
            xmlNode *entry = xmlNewChild(element, nullptr, x("instrum"), nullptr);
            xmlNewChild(entry, nullptr, x("head"), x(std::to_string(row).c_str()));
            xmlNewChild(entry, nullptr, x("pitch"), x(std::to_string(position).c_str()));
            xmlNewChild(entry, nullptr, x("sound"), x(std::to_string(sound).c_str()));
            ++count;
        }
    return count;
}

bool deletepercmaplibrary(Tpercmapdocument &library, const std::string &name)
{
    for (xmlNode *c = xmlDocGetRootElement(library.doc())->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && nameof(c) == name) {
            // Returning straight after the removal matters: the loop step would otherwise read the
            // next pointer of a freed node.
            xmlUnlinkNode(c);
            xmlFreeNode(c);
            return true;
        }
    return false;
}

bool usepercmapfromlibrary(const std::string &name, Tpercmap &map)
{
    if (showmessagebox(heading, "Changing complete map: are you sure?", mtconfirmation, mbyes | mbno) != mryes)
        return false;
    const Tpercmapdocument library(percmaplibrarypath());
    // Reads into a local map, so a library that cannot be loaded throws before the working map is
    // touched.
    Tpercmap read;
    readpercmaplibrary(library, name, read);
    std::memcpy(map, read, sizeof(Tpercmap));
    return true;
}

int savepercmaptolibrary(std::vector<std::string> &names, const Tpercmap &map)
{
    const std::string path = percmaplibrarypath();
    Tpercmapdocument library(path);
    // Compares contents, not names, and asks again for each stored map equal to this one. The
    // first refusal ends the whole step with nothing stored.
    for (const std::string &existing : names) {
        Tpercmap stored;
        readpercmaplibrary(library, existing, stored);
        if (!percmapsequal(stored, map)) continue;
        if (showmessagebox(heading,
                           "Percussion map already exists. This is the same map as \"" + existing +
                               "\"\r\rDo you still want to save it?",
                           mtconfirmation, mbyes | mbcancel) != mryes) {
            showmessagebox("", notstored, mtinformation, mbok);
            return -1;
        }
    }
    std::string name;
    askforstringordefault("Percussion map storing", "Name of Percussion map", "", name);
    // A cancelled or blank name would store a map no one can tell apart.
    if (trimspaces(name, true, true).empty()) {
        showmessagebox(heading, notstored, mtinformation, mbok);
        return -1;
    }
    // Names that differ only in case or in outer blanks count as the same here.
    const std::string wanted = uppertrimmed(name);
    int index = -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (uppertrimmed(names[i]) == wanted) {
            index = int(i);
            break;
        }
    if (index >= 0 &&
        showmessagebox(heading,
                       "Percussion map name exists: Do you wish to overwrite the existing percussion map of this name?",
                       mtwarning, mbyes | mbcancel) != mryes) {
        showmessagebox(heading, notstored, mtinformation, mbok);
        return -1;
    }
    // A new name joins the caller's list at the end, which is also where its element goes in the
    // file. An overwritten one keeps its place in the list.
    if (index < 0) {
        names.push_back(name);
        index = int(names.size()) - 1;
    }
    writepercmaplibrary(library, name, map);
    library.save(path);
    return index;
}

bool deletepercmapfromlibrary(const std::string &name)
{
    if (showmessagebox(name,
                       "Delete this complete percussion map?\n\n(The deletion is immediate and does not wait for OK "
                       "on the main menu.)",
                       mtconfirmation, mbyes | mbno) != mryes)
        return false;
    const std::string path = percmaplibrarypath();
    Tpercmapdocument library(path);
    deletepercmaplibrary(library, name);
    library.save(path);
    return true;
}

} // namespace sv
