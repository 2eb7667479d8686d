/*
 * Keeps named tunings as child elements of one XML root, each with a name attribute and optional
 * pitches and clef elements. Each operation loads the whole document, walks the root's children in
 * file order and, if it changed something, saves the whole document again; nothing is cached
 * between calls. Element names below the root are not checked, so any child element counts as a
 * tuning. Names are stored as UTF-8 and handled in memory with one byte per character. A file that
 * does not parse throws from loaddoc.
 */
#include "documents/tablib.h"

#include "documents/librarycheck.h"
#include "services/library1.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace sv {

namespace {

struct Docfree {
    void operator()(xmlDoc *d) const { xmlFreeDoc(d); }
};
using Tdoc = std::unique_ptr<xmlDoc, Docfree>;

const xmlChar *x(const char *s) { return reinterpret_cast<const xmlChar *>(s); }

Tdoc loaddoc(const std::string &path)
{
    // Blank text nodes are dropped on loading, so old indentation does not get in the way of a new
    // layout. The parser may not fetch anything over the network.
    Tdoc doc(xmlReadFile(path.c_str(), nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NONET));
    if (!doc || !xmlDocGetRootElement(doc.get())) throw std::runtime_error("Not a tunings library: " + path);
    return doc;
}

void savedoc(xmlDoc *doc, const std::string &path)
{
    savelibraryxml(doc, path, false);
}

std::string tutf8(const std::string &ansi)
{
    // Each byte is taken as the code point of the same number: 0xE9 becomes 0xC3 0xA9.
    std::string out;
    for (unsigned char c : ansi) {
        if (c < 0x80) out += char(c);
        else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string fromutf8(const xmlChar *text)
{
    std::string out;
    if (!text) return out;
    for (const unsigned char *p = text; *p; ++p) {
        if (*p < 0x80) out += char(*p);
        else if ((*p & 0xE0) == 0xC0 && p[1]) {
            // The reverse of tutf8: 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9. Testing p[1] keeps a
            // lead byte at the very end from running past the terminator.
            out += char(((*p & 0x1F) << 6) | (p[1] & 0x3F));
            ++p;
        } else {
            // A longer sequence becomes a single '?', its continuation bytes skipped: 0xE2 0x82
            // 0xAC gives one '?', not three.
            out += '?';
            while ((p[1] & 0xC0) == 0x80) ++p;
        }
    }
    return out;
}

xmlNode *tuningelement(const std::string &name, const Ttabpitches &pitches, uint8_t clef)
{
    // The new node belongs to no document yet; the caller must hang it into one, which then frees
    // it.
    xmlNode *tuning = xmlNewNode(nullptr, x("tuning"));
    if (!name.empty()) xmlNewProp(tuning, x("name"), x(tutf8(name).c_str()));
    // The list stops at the first 0, so 40,45,50,0,60 is stored as "40,45,50". An empty list and a
    // clef of 0 are left out, and findtuning reads a missing clef as 0.
    const std::string list = bytelisttotext(pitches, 0);
    if (!list.empty()) xmlNewTextChild(tuning, nullptr, x("pitches"), x(list.c_str()));
    if (clef != 0) xmlNewTextChild(tuning, nullptr, x("clef"), x(std::to_string(clef).c_str()));
    return tuning;
}

std::string childtext(xmlNode *node, const char *name, bool &present)
{
    for (xmlNode *c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, x(name))) {
            // Tells a missing element from an empty one, as both give an empty text.
            present = true;
            xmlChar *content = xmlNodeGetContent(c);
            const std::string text = fromutf8(content);
            xmlFree(content);
            return text;
        }
    present = false;
    return {};
}

std::string nameof(xmlNode *node)
{
    // Null when the attribute is missing, which fromutf8 turns into an empty name. The copy is the
    // caller's to free.
    xmlChar *value = xmlGetProp(node, x("name"));
    std::string name = fromutf8(value);
    xmlFree(value);
    return shortstr(name);
}

bool exists(const std::string &path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

} // namespace

std::string bytelisttotext(const Ttabpitches &bytes, uint8_t terminator)
{
    std::string text;
    for (size_t i = 0; i < bytes.size() && bytes[i] != terminator; ++i)
        text += (text.empty() ? "" : ",") + std::to_string(bytes[i]);
    return text;
}

void texttobytelist(const std::string &text, bool &ok, Ttabpitches &bytes)
{
    // Cleared first, so after a failure the values before the bad item stand and the rest are 0.
    bytes.fill(0);
    if (text.empty()) return;
    ok = true;
    std::string clean;
    for (char c : text)
        if (c != '"' && c != '(' && c != ')' && c != '[' && c != ']') clean += c;
    size_t i = 0, from = 0;
    // i counts stored values, not items: "40, (45),,50" fills three places with 40, 45 and 50.
    // Text after the twelfth value is not looked at.
    while (i < bytes.size() && from < clean.size()) {
        size_t comma = clean.find(',', from);
        if (comma == std::string::npos) comma = clean.size();
        const std::string item = trimspaces(std::string_view(clean).substr(from, comma - from), true, true);
        // Moved on before the empty test, or an empty item would loop for ever.
        from = comma + 1;
        if (item.empty()) continue;
        int value = -1;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
        // The number must use up the whole item, so "4x" fails just as 256 does.
        if (error != std::errc() || end != item.data() + item.size() || value < 0 || value > 255) {
            ok = false;
            return;
        }
        bytes[i++] = uint8_t(value);
    }
}

void newtuningfile(const std::string &path, const std::string &name, const Ttabpitches &pitches, uint8_t clef)
{
    Tdoc doc(xmlNewDoc(x("1.0")));
    xmlNode *root = xmlNewNode(nullptr, x("tabtunings"));
    // The document owns the root from here, and frees it with all its children.
    xmlDocSetRootElement(doc.get(), root);
    xmlAddChild(root, tuningelement(name, pitches, clef));
    savedoc(doc.get(), path);
}

void addtuning(const std::string &path, const std::string &name, const Ttabpitches &pitches, uint8_t clef)
{
    if (!exists(path)) {
        newtuningfile(path, name, pitches, clef);
        return;
    }
    {
        Tdoc doc = loaddoc(path);
        // No check for an equal name: a second one is added at the end, and findtuning goes on
        // returning the earlier.
        xmlAddChild(xmlDocGetRootElement(doc.get()), tuningelement(name, pitches, clef));
        savedoc(doc.get(), path);
    }
    // Loaded and saved once more so that the file keeps the standard layout.
    Tdoc again = loaddoc(path);
    savedoc(again.get(), path);
}

int listtunings(const std::string &path, std::vector<std::string> &names)
{
    if (!exists(path)) return 1;
    // Cleared before loading, so a file that does not parse leaves the list empty.
    names.clear();
    Tdoc doc = loaddoc(path);
    for (xmlNode *c = xmlDocGetRootElement(doc.get())->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) names.push_back(nameof(c));
    return 0;
}

int findtuning(const std::string &path, const std::string &name, Ttabpitches &pitches, uint8_t &clef,
               bool *readok)
{
    if (!exists(path)) return 1;
    Tdoc doc = loaddoc(path);
    const std::string wanted = uppertrimmed(name);
    for (xmlNode *c = xmlDocGetRootElement(doc.get())->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || uppertrimmed(nameof(c)) != wanted) continue;
        bool present = false;
        std::string list = childtext(c, "pitches", present);
        // A missing element reads as one long number 0: all pitches 0 and ok true. An element that
        // is there but empty leaves ok false.
        if (!present) list = std::string(24, '0');
        bool ok = false;
        texttobytelist(list, ok, pitches);
        if (readok) *readok = ok;
        const std::string cleftext = trimspaces(childtext(c, "clef", present), true, true);
        int value = 0;
        const auto [end, error] = std::from_chars(cleftext.data(), cleftext.data() + cleftext.size(), value);
        // Text such as "3x" or "256" gives clef 0, the same as no clef.
        clef = present && error == std::errc() && end == cleftext.data() + cleftext.size() && value >= 0 &&
                       value <= 255
                   ? uint8_t(value)
                   : 0;
        return 0;
    }
    // No match also returns 0, so the result alone does not tell whether the tuning was found.
    return 0;
}

bool deletetuning(const std::string &path, const std::string &name)
{
    Tdoc doc = loaddoc(path);
    for (xmlNode *c = xmlDocGetRootElement(doc.get())->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && nameof(c) == name) {
            // Unlinking does not free the node, so both calls are needed. c->next is gone
            // afterwards, which is why the loop ends here.
            xmlUnlinkNode(c);
            xmlFreeNode(c);
            savedoc(doc.get(), path);
            return true;
        }
    return false;
}

bool replacetuning(const std::string &path, const std::string &oldname, const std::string &name,
                   const Ttabpitches &pitches, uint8_t clef)
{
    Tdoc doc = loaddoc(path);
    const std::string wanted = uppertrimmed(oldname);
    for (xmlNode *c = xmlDocGetRootElement(doc.get())->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && uppertrimmed(nameof(c)) == wanted) {
            xmlNode *fresh = tuningelement(name, pitches, clef);
            // The new element takes the old one's place in the order, and the old one, now outside
            // the document, must be freed by hand. Anything else it held is lost.
            xmlReplaceNode(c, fresh);
            xmlFreeNode(c);
            savedoc(doc.get(), path);
            return true;
        }
    return false;
}

} // namespace sv
