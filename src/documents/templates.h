// The template catalogue: the score documents of the TEMPLATE folder with
// the descriptions they were saved with, read without reading the scores.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace sv {

// The program's data folder followed by "TEMPLATE".
extern std::string templatefolder;
// One line per template: the description cut or padded to 80 characters,
// then the full path; a template without a description is its bare name.
extern std::vector<std::string> templatelist;

// The catalogue line of a description and a path.
std::string templateline(const std::string &description, const std::string &path);

// The next line of an open score text (at most 255 characters kept),
// unscrambled with scramblekey; false at the end of the file.
bool readscrambledline(std::istream &in, std::string &line);

std::string readtemplatetitle(const std::string &path);
void listtemplates();

void resettemplates();

} // namespace sv
