/*
 * Builds an OpenDocument text package in memory and writes it to disk in one step. Small helpers
 * produce the XML parts as strings: the page layout, the body with one frame for each picture, and
 * the manifest. worddocumentbytes puts them into a zip together with the PNG data. The parts refer
 * to each other only by name, so the picture names in the body, the manifest and the zip entries
 * must stay the same.
 */
#include "print/worddocument.h"

#include "services/files.h"
#include "services/zipwriter.h"

#include <cstdio>

namespace sv {

namespace {

// Lengths are written with four decimals and the unit attached, so 8.5 becomes 8.5000in and
// 8.26772 becomes 8.2677in.
std::string inches(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4fin", v);
    return text;
}

// Attributes for the root element of both styles.xml and content.xml. The text ends with the
// version attribute and no closing bracket; each user adds the bracket itself.
const char *const officens =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" office:version=\"1.2\"";

// Width and height go out as the record holds them: orientation 1 only changes the orientation
// word and swaps nothing. The master page finds its layout through the name pm1, so the two places
// must change together.
std::string stylesxml(const Tpagesetup &p)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles ") + officens +
           "><office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties"
           " fo:page-width=\"" + inches(p.width) + "\" fo:page-height=\"" + inches(p.height) +
           "\" style:print-orientation=\"" + (p.orientation == 1 ? "landscape" : "portrait") +
           "\" fo:margin-top=\"" + inches(p.topm) + "\" fo:margin-bottom=\"" + inches(p.botm) +
           "\" fo:margin-left=\"" + inches(p.leftm) + "\" fo:margin-right=\"" + inches(p.rightm) +
           "\"/></style:page-layout></office:automatic-styles><office:master-styles>"
           "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
           "</office:master-styles></office:document-styles>\n";
}

std::string contentxml(const std::vector<Tpagepicture> &pages)
{
    // The picture runs through the paragraph that anchors it, so a picture
    // as tall as the text area does not push its paragraph onto a new page.
    std::string x = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content ") + officens +
                    "><office:automatic-styles>"
                    "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties"
                    " fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"/></style:style>"
                    "<style:style style:name=\"P2\" style:family=\"paragraph\"><style:paragraph-properties"
                    " fo:margin-top=\"0in\" fo:margin-bottom=\"0in\" fo:break-before=\"page\"/></style:style>"
                    "<style:style style:name=\"fr1\" style:family=\"graphic\"><style:graphic-properties"
                    " style:wrap=\"run-through\" style:run-through=\"foreground\" style:vertical-pos=\"top\""
                    " style:vertical-rel=\"paragraph\" style:horizontal-pos=\"left\" style:horizontal-rel=\"paragraph\""
                    " fo:margin-left=\"0in\" fo:margin-right=\"0in\" fo:margin-top=\"0in\" fo:margin-bottom=\"0in\""
                    " fo:padding=\"0in\" fo:border=\"none\"/></style:style>"
                    "</office:automatic-styles><office:body><office:text>";
    // Only the first paragraph takes P1, which has no page break; the later ones take P2 and start
    // a new page. With no pages the body stays empty.
    for (size_t i = 0; i < pages.size(); ++i) {
        // Pictures count from 1 while the index and the z-order count from 0: pages[0] is shown
        // from Pictures/page1.png at z-index 0.
        const std::string n = std::to_string(i + 1);
        x += std::string("<text:p text:style-name=\"") + (i ? "P2" : "P1") + "\"><draw:frame draw:style-name=\"fr1\""
             " draw:name=\"Page " + n + "\" text:anchor-type=\"paragraph\" svg:x=\"0in\" svg:y=\"0in\" svg:width=\"" +
             inches(pages[i].width) + "\" svg:height=\"" + inches(pages[i].height) + "\" draw:z-index=\"" +
             std::to_string(i) + "\"><draw:image xlink:href=\"Pictures/page" + n +
             ".png\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame></text:p>";
    }
    return x + "</office:text></office:body></office:document-content>\n";
}

// Lists the package root, the two XML parts and the pictures. The root's media type must match the
// text of the mimetype entry.
std::string manifestxml(size_t count)
{
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
                    " manifest:version=\"1.2\">"
                    "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\""
                    " manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                    "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                    "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>";
    // Runs from 1 to count inclusive, giving the same names as i + 1 does in the body and in the
    // zip: a count of 2 lists page1.png and page2.png.
    for (size_t i = 1; i <= count; ++i)
        x += "<manifest:file-entry manifest:full-path=\"Pictures/page" + std::to_string(i) +
             ".png\" manifest:media-type=\"image/png\"/>";
    return x + "</manifest:manifest>\n";
}

} // namespace

std::string worddocumentbytes(const Tpagesetup &setup, const std::vector<Tpagepicture> &pages)
{
    Tzipwriter zip;
    // The type must be the first entry, stored, for readers that sniff it.
    zip.add("mimetype", "application/vnd.oasis.opendocument.text");
    // Only the mimetype entry has a fixed place; readers find the remaining parts by name. The
    // manifest needs just the number of pictures, as their names follow from it.
    zip.add("META-INF/manifest.xml", manifestxml(pages.size()));
    zip.add("styles.xml", stylesxml(setup));
    zip.add("content.xml", contentxml(pages));
    for (size_t i = 0; i < pages.size(); ++i) zip.add("Pictures/page" + std::to_string(i + 1) + ".png", pages[i].png);
    return zip.bytes();
}

void saveworddocument(const std::string &path, const Tpagesetup &setup, const std::vector<Tpagepicture> &pages)
{
    // The bytes are complete before the file is touched, so an exception while building them
    // leaves an existing document alone.
    writefilewhole(path, worddocumentbytes(setup, pages));
}

} // namespace sv
