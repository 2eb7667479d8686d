// The scanner component: answers whether a scanner is there, chooses the
// source, sets resolution and pixel type, and acquires one picture. It
// drives SANE; the source manager and the source stay open between calls
// and are closed when the component goes.
#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace sv {

// Pixel types: 0 and 1 black and white, 2 grey, 3 colour.
enum : int { twpixelbw = 0, twpixelline = 1, twpixelgrey = 2, twpixelcolour = 3 };

class TTWSCAN {
public:
    TTWSCAN();
    ~TTWSCAN();
    TTWSCAN(const TTWSCAN &) = delete;
    TTWSCAN &operator=(const TTWSCAN &) = delete;

    // Asks the scanner library, which may look for devices for a while.
    bool isavailable();
    // The sources found, as "name\tdescription".
    std::vector<std::string> sources();
    // Makes the named source the default; true when it opens.
    bool selectsource(const std::string &name);
    std::string currentsource() const { return source_; }
    void closetwain();

    // The picture, or a null image after setting `error` (-5).
    QImage acquire();

    // 0 when no source opens (error -1 or -2).
    double resolution();
    void setresolution(double dpi);
    int palettetype() const { return pixeltype_; }
    void setpalettetype(int type);

    // 0 after a successful acquisition; -1 source manager not opened, -2
    // default source not opened, -4 source not open when the resolution was
    // set, -5 acquisition failed.
    int error = 0;
    int lastresult = 0;
    std::string lastmessage;   // the scanner's own words on the last failure
    const std::string version = "1.0f 08/30/98";

private:
    bool openmanager();
    bool opensource();
    int findoption(const char *name) const;
    bool setoption(const char *name, double value);
    bool setoption(const char *name, const std::string &value);
    bool hasstring(const char *name, const std::string &value) const;

    bool manager_ = false;
    void *handle_ = nullptr;
    std::string source_;
    int pixeltype_ = twpixelline;
    double dpi_ = 300;
};

} // namespace sv
