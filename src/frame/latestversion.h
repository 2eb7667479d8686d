// "Latest version?": asks the maker's web server for its version history
// over HTTP and tells whether a newer version exists. The program's only
// network access; it gives up after a few seconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace sv {

// "a.b.c.d" as ((a x 100 + b) x 100 + c) x 100 + d; parts that are not
// numbers count 0.
int32_t versionnumber(const std::string &text);

struct Thttpresult {
    bool ok = false; // a response came (any status)
    std::string body, header;
};
// A blocking GET that gives up after timeoutms.
Thttpresult httpget(const std::string &url, int timeoutms);

// The address fetched and the download page (settings Options/Versionurl
// and Options/Downloadurl).
std::string latestversionurl();
std::string downloadpageurl();

struct Tversionreport {
    bool error = false;
    std::string text;
};
// The report for a running version against the history at url.
Tversionreport latestversionreport(const std::string &url, const std::string &running, int timeoutms = 5000);
// The Help menu's command: the report in a message box.
void miGetlatestversionreportClick(QWidget *frame);

} // namespace sv
