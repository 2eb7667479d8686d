// Saved score texts are obscured line by line with a key letter: the first
// line keeps its text but carries the key as its fifth character, every
// further line becomes printable base-94 groups XORed with the key's mask.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sv {

// Character code of the key letter in use; 0 passes lines through unchanged.
extern int32_t scramblekey;

void resetscramble();

// The mask of a key: k*k*k*k in wrapping 32-bit arithmetic, sign-extended.
int64_t scramblemask(int32_t key);

// A plain line becomes groups of five characters 33..126, at most 255 of them
// (the first 204 characters of the trimmed text).
std::string scrambleline(std::string_view plain);
std::string unscrambleline(std::string_view line);
// The same into a caller's buffer (the reader's hot path); returns out.
std::string &unscrambleline(std::string_view line, std::string &out);
// The same with a key of the caller's rather than scramblekey.
std::string &unscrambleline(std::string_view line, std::string &out, int32_t key);

// The next line of a text from pos (CR LF, LF or CR end a line); pos moves
// past its end.
std::string_view nexttextline(std::string_view text, size_t &pos);

// A key letter as saving chooses it from the program-wide generator:
// "a".."y" or "N".."Y", even odds.
int32_t choosescramblekey();

// Rewrites a saved score text scrambled. The new text is written beside the
// file, flushed to disk and renamed over it, so a failure leaves the file as
// it was; failures throw std::system_error (I/O) or std::runtime_error (not
// a score text, or a line longer than a scrambled line holds).
// A key of 0 re-seeds the generator from the clock and draws one. scramblekey is 0 afterwards.
void scramblescorefile(const std::string &filename, int32_t key = 0);
// The same rewriting of a text in memory (filename only names it in errors).
std::string scrambledscoretext(std::string_view text, const std::string &filename, int32_t key = 0);

} // namespace sv
