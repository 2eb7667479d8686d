// Reading a score document for the command-line drivers: openscore as the
// program opens it (file check, readers, repairs and conversions), readscore
// with the bare readers (a tagged document through the tagged reader,
// anything else as a record file); refusals go to standard error prefixed
// with the program's name.
#pragma once

#include "documents/documentfile.h"
#include "documents/openscore.h"
#include "documents/readwrite.h"
#include "documents/scramble.h"
#include "documents/recordformat.h"
#include "services/textcodec.h"
#include "model/document.h"
#include "model/session.h"
#include "model/undo.h"
#include "services/uihooks.h"

#include <iostream>
#include <string>

namespace svtool {

// Message boxes go to standard error and take their default button.
class Stderrboxes : public sv::Tuihooks {
public:
    explicit Stderrboxes(std::string program) : program_(std::move(program)) {}
    int messagebox(const sv::Tmessagerequest &request, bool &ticked) override
    {
        ticked = false;
        std::string text = sv::cp1252toutf8(request.text);
        for (char &c : text)
            if (c == '\r') c = '\n';
        // One write: standard error is unbuffered.
        std::cerr << program_ + ": " + text + "\n";
        return sv::defaultbuttonresult(request.buttons);
    }

private:
    std::string program_;
};

// A file that is not a tagged document is read as a record file.
inline bool readrecordscore(sv::Tscore &score, const std::string &program, const std::string &name)
{
    sv::resetrecordformat();
    sv::Trecordreadresult result;
    try {
        if (!sv::replacewithrecordscorefile(score, name, {}, result)) {
            std::cerr << program << ": " << name << ": a later version, not read\n";
            return false;
        }
    } catch (const sv::Ebadfile &e) {
        std::cerr << program << ": " << name << ": " << sv::cp1252toutf8(e.what()) << "\n";
        return false;
    }
    if (!result.beyondcount.empty())
        std::cerr << program << ": " << sv::cp1252toutf8(sv::beyondcountnotice(result)) << "\n";
    score.scoreoptions.patch = result.ghb;
    return true;
}

inline bool readscore(sv::Tdocument &doc, sv::Tsession &session, const std::string &program, const std::string &name)
{
    sv::resetscore(doc, session);
    sv::resetscramble();
    std::string head;
    if (sv::readdocument(name, head) != sv::Tdocumentopen::ok) {
        std::cerr << program << ": " << name << ": cannot be opened\n";
        return false;
    }
    if (head.size() < 4 || !sv::isscorefiletag(head[0], head[1], head[2], head[3]))
        return readrecordscore(doc.score, program, name);
    const sv::Ttaggedread read = sv::replacewithtaggedscorefile(doc.score, name);
    const int result = read.status;
    if (result == 0) return true;
    const std::string why = !read.error.empty() ? read.error
                            : result == 2       ? std::string("no staves, or a newer file declined")
                                                : std::string("read error");
    std::cerr << program << ": " << name << ": " << sv::cp1252toutf8(why) << "\n";
    return false;
}

// The whole opening, its messages through the installed message boxes.
inline bool openscore(sv::Tdocument &doc, sv::Tsession &session, const std::string &name,
                      sv::Tscoreopening *opening = nullptr)
{
    sv::resetscore(doc, session);
    sv::resetscramble();
    const sv::Tscoreopening result = sv::readscorefile(doc, session, name, false);
    sv::undoclose(doc.journal);
    if (opening) *opening = result;
    return result.ok;
}

} // namespace svtool
