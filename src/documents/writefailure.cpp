/*
 * Puts together the message for a file that could not be written and shows it in an error box;
 * both reportwritefailure forms end in writefailuretext.
 */
#include "documents/writefailure.h"

#include "documents/savescore.h"
#include "platform/files.h"
#include "services/messages.h"
#include "services/mydialoglib.h"
#include "services/strings.h"

#include <cerrno>
#include <unistd.h>

namespace sv {

std::string writefailuretext(const std::string &filename, int error, bool existed)
{
    std::string text = loadstr(msgnotsaved);
    // Only the first %s is filled in; a message without one is used as it stands.
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, filename);
    // The folder may be writable while the file the user marked is not.
    if (error == EACCES && existed && ::access(filename.c_str(), W_OK) != 0) error = savefilereadonly;
    // Both replacements of error must be done before savefailurereason, which is given the final
    // code.
    if (error == platform::ownernotkept) error = saveownerchange;
    return text + "\r\r" + savefailurereason(error, filename) + "\r\r" +
           loadstr(existed ? msgkeptprevious : msgnothingwritten);
}

void reportwritefailure(const std::string &heading, const std::string &filename, int error, bool existed,
                        const std::string &lead)
{
    const std::string text = writefailuretext(filename, error, existed);
    showmessagebox(heading, lead.empty() ? text : lead + "\r\r" + text, mterror, mbok);
}

// For a caller that still has its Wholefile, which supplies the error and the existed flag.
void reportwritefailure(const std::string &heading, const std::string &filename, const platform::Wholefile &file,
                        const std::string &lead)
{
    reportwritefailure(heading, filename, file.error(), file.existed(), lead);
}

} // namespace sv
