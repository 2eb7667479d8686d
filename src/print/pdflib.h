// PDF documents of score pages: one page picture a page, a one-bit grey
// image in run-length form filling the area inside the margins.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sv {

struct Tscore;
struct Tsession;

// The frame's version text, written as the document's producer.
extern std::string internalversion;

// Writes pages firstpage..lastpage of the score; the outcome is told
// in message boxes. True when the file holds the whole document; after a
// failure a file of that name is as it was.
bool exportpdf(Tscore &score, const Tsession &session, const std::string &filename, const std::string &author,
               int32_t firstpage, int32_t lastpage);

// The PDF run-length scheme, ended by the end-of-data byte 128.
std::vector<uint8_t> pdfrunlengthencode(const uint8_t *data, size_t length);
// A text inside a PDF literal string: "(", ")" and "\" escaped.
std::string pdfescape(const std::string &text);
// A length in inches as whole points, halves to even.
int64_t pdfpoints(double inches);

void resetpdflib();

} // namespace sv
