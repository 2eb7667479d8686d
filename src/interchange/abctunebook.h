// ABC tune books: the tunes a book holds, one tune's lines, a tune put in
// its place, and the book's file read and written.
#pragma once

#include <string>
#include <vector>

namespace sv {

// Tune book index: "number: title" per T: field.
std::vector<std::string> indexabctunebook(const std::vector<std::string> &lines);
// The rest of the last "X:" line read as a number; 0 when none or unreadable.
int lastabctunenumber(const std::vector<std::string> &lines);
// The lines of tune `number` (from its X: line to before the next X:); for "0"
// the file from its first line. Empty when there is no such tune.
std::vector<std::string> abctunelines(const std::vector<std::string> &lines, const std::string &number);
// Replaces tune `number` with the text followed by two empty lines, or puts
// them at the start when there is no such tune.
std::vector<std::string> insertabctunelines(const std::vector<std::string> &lines, int number,
                                            const std::vector<std::string> &text);

// Text files as lists of lines; CR LF, LF or CR ends accepted.
bool readabclines(const std::string &path, std::vector<std::string> &lines);
// Written with CR LF line ends, whole or not at all: false with the
// system's error number in `error`, a file of that name as it was.
bool writeabclines(const std::string &path, const std::vector<std::string> &lines, int *error = nullptr);
bool appendabclines(const std::string &path, const std::vector<std::string> &lines, int *error = nullptr);

} // namespace sv
