/*
 * Turns file names from raw bytes into Qt text and back without losing a byte, then builds on that
 * to resolve names picked in a dialog and to sort the command line. Decoding keeps Qt's own result
 * when it survives a round trip, and otherwise goes through the bytes by hand. Encoding cuts the
 * text at the stray characters, which give their bytes back directly. The dialog lookup tries that
 * exact name on disk before it searches the folder.
 */
#include "platform/filenames.h"

#include <QFile>

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace sv::platform {

namespace {

// Added to the byte: 0xE9 becomes U+DCE9. Bytes below 0x80 are well-formed by themselves, so they
// never get here.
constexpr char16_t straybyte = 0xDC00;

bool isstray(QChar c) { return c.unicode() >= straybyte + 0x80 && c.unicode() <= straybyte + 0xFF; }

// Length of the well-formed UTF-8 sequence at p, or 0.
size_t utf8sequence(const unsigned char *p, size_t left)
{
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    size_t n;
    char32_t v;
    // Leads 0xC0 and 0xC1 could only start overlong pairs; leaving them out here spares the final
    // check a two-byte case.
    if (c >= 0xC2 && c <= 0xDF) n = 2, v = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, v = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, v = c & 0x07;
    else return 0;
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) || (v >= 0xD800 && v <= 0xDFFF))
        return 0;
    return n;
}

bool exists(const std::string &name)
{
    // lstat, so that a link naming nothing still counts as a name that is there.
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
}

} // namespace

QString filenametext(std::string_view bytes)
{
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    const QString text = QFile::decodeName(raw);
    if (QFile::encodeName(text) == raw) return text;
    // Qt's decoding loses what is not well-formed: decoded piece by piece,
    // each stray byte kept apart.
    QString out;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t i = 0;
    while (i < bytes.size()) {
        size_t j = i;
        // For the bytes 61 FF 62 this stops at j = 1: "a" goes out, then U+DCFF, and the next
        // round starts at "b".
        while (j < bytes.size()) {
            const size_t n = utf8sequence(p + j, bytes.size() - j);
            if (n == 0) break;
            j += n;
        }
        out += QString::fromUtf8(reinterpret_cast<const char *>(p + i), qsizetype(j - i));
        if (j < bytes.size()) out += QChar(char16_t(straybyte + p[j++]));
        i = j;
    }
    return out;
}

std::string filenamebytes(const QString &text)
{
    std::string out;
    qsizetype start = 0;
    // One step past the end, so that the run after the last stray character is encoded too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isstray(text[i])) continue;
        const QByteArray piece = QFile::encodeName(text.mid(start, i - start));
        out.append(piece.constData(), size_t(piece.size()));
        if (i < text.size()) out += char(text[i].unicode() - straybyte);
        start = i + 1;
    }
    return out;
}

std::string chosenfilename(const QString &text)
{
    const std::string name = filenamebytes(text);
    if (text.isEmpty() || exists(name)) return name;
    const size_t slash = name.find_last_of('/');
    // The "." only serves to open the folder; a bare name is returned bare.
    const std::string folder = slash == std::string::npos ? std::string(".") : name.substr(0, slash + 1);
    const QString wanted = text.mid(text.lastIndexOf(QLatin1Char('/')) + 1);
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return name;
    while (const dirent *e = ::readdir(dir.get()))
        if (QFile::decodeName(QByteArray(e->d_name)) == wanted)
            return (slash == std::string::npos ? std::string() : folder) + e->d_name;
    return name;
}

Tcommandline splitcommandline(int argc, char **argv)
{
    Tcommandline line;
    if (argc > 0) line.forqt.push_back(argv[0]);
    const auto scoreextension = [](std::string_view a) {
        if (a.size() < 4 || a[a.size() - 4] != '.') return false;
        std::string e(a.substr(a.size() - 3));
        for (char &c : e) c = char(c | 0x20);
        return e == "svq" || e == "svb" || e == "svt";
    };
    bool filesonly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        // Only the first "--" is dropped; a later one is a file name.
        if (!filesonly && a == "--") {
            filesonly = true;
            continue;
        }
        if (filesonly || exists(argv[i]) || scoreextension(a)) line.files.emplace_back(a);
        else line.forqt.push_back(argv[i]);
    }
    // Ends the list as argv ends, so the argument count is the size less one. The pointers are
    // argv's own and need it to stay alive.
    line.forqt.push_back(nullptr);
    return line;
}

} // namespace sv::platform
