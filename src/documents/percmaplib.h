// The library of named percussion maps ("PercMap.xml" in the user's library
// folder), and the steps of the Drum Kit page that use, store and delete its
// maps, with their questions to the user.
#pragma once

#include "operations/pictureservices.h"

#include <memory>
#include <string>
#include <vector>

struct _xmlDoc;

namespace sv {

std::string percmaplibrarypath();

// A loaded library; loading or saving a file that cannot be read or written
// throws.
class Tpercmapdocument {
public:
    explicit Tpercmapdocument(const std::string &path);
    ~Tpercmapdocument();
    // Two blanks an indent level and CR LF line ends.
    void save(const std::string &path) const;
    _xmlDoc *doc() const { return doc_.get(); }

private:
    struct Free {
        void operator()(_xmlDoc *d) const;
    };
    std::unique_ptr<_xmlDoc, Free> doc_;
};

// The "name" of every element under the root, in order.
std::vector<std::string> librarynames(const Tpercmapdocument &library);
// The entries read (0 for an empty map), -1 when no map has the name (case
// ignored); the map is cleared either way.
int readpercmaplibrary(const Tpercmapdocument &library, const std::string &name, Tpercmap &map);
// Replaces the first map of that name (case ignored) by a new one at the
// end; the number of entries written.
int writepercmaplibrary(Tpercmapdocument &library, const std::string &name, const Tpercmap &map);
// Removes the first element whose name is exactly this; false when none.
bool deletepercmaplibrary(Tpercmapdocument &library, const std::string &name);

// After the user's Yes, the named map from the library file replaces the
// working one; false when the user said no.
bool usepercmapfromlibrary(const std::string &name, Tpercmap &map);
// Asks for a name and stores the map; the index in names (which gains the
// name when new) of the map stored, -1 when nothing was stored.
int savepercmaptolibrary(std::vector<std::string> &names, const Tpercmap &map);
// After the user's Yes, takes the map of exactly that name out of the file.
bool deletepercmapfromlibrary(const std::string &name);

} // namespace sv
