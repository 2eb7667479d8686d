// The documents the opening tests run over: every fixture and corpus
// document, the example score, and every tune of the example books of
// abcmidi and abcm2ps as the import converts them.
#pragma once

#include "documents/recordformat.h"
#include "interchange/abcimport.h"
#include "interchange/abcreader.h"
#include "model/common.h"
#include "model/presets.h"
#include "services/mydialoglib.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace documenttest {

using namespace sv;

struct Tdocument {
    std::string name, path;
};

// Every fixture and corpus document the program opens (those made to be
// refused are left out by the opening itself) and the example score.
inline std::vector<Tdocument> fixtures()
{
    std::vector<Tdocument> docs;
    for (const char *folder : {SV_FIXTURES, SV_SOURCE_DIR "/tests/fuzz/corpus"}) {
        const QDir dir(QString::fromUtf8(folder));
        for (const QString &f : dir.entryList({"*.svq", "*.SVQ", "*.svt", "*.SVT"}, QDir::Files, QDir::Name))
            docs.push_back({f.toStdString(), dir.filePath(f).toStdString()});
    }
    docs.push_back({"minuet.svq", SV_SOURCE_DIR "/examples/minuet.svq"});
    return docs;
}

// Every tune of the example books, converted by the import into folder.
inline std::vector<Tdocument> converttunes(const std::string &folder)
{
    std::vector<Tdocument> docs;
    // The page the import lays the tunes out on: A4 with half-inch margins.
    const Tpagesetup saved = defaultpagesetup;
    defaultpagesetup = Tpagesetup{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.5, 0.5, false, 0};
    initpresets();
    createsuppressedmessages();
    for (const char *books : {"/usr/share/doc/abcmidi/examples", "/usr/share/doc/abcm2ps/examples"}) {
        for (const QString &f : QDir(books).entryList({"*.abc"}, QDir::Files, QDir::Name)) {
            std::vector<std::vector<std::string>> tunes;
            std::ifstream in((QString(books) + "/" + f).toStdString(), std::ios::binary);
            for (std::string line; std::getline(in, line);) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.rfind("X:", 0) == 0) tunes.emplace_back();
                if (!tunes.empty()) tunes.back().push_back(line);
            }
            for (size_t i = 0; i < tunes.size(); ++i) {
                Tabccharset unsupported;
                Tabcconversion cv;
                std::string path, title;
                bool written = false;
                try {
                    written = importabc(cv, tunes[i], 1, unsupported, path, title, 0.25, folder);
                } catch (const Ebadfile &) {
                }
                if (!written) continue;
                // The hand-over file is deleted by the opening that takes it in.
                const std::string name = f.toStdString() + " " + tunes[i].front();
                const std::string kept = folder + "/tune" + std::to_string(docs.size()) + ".rec";
                std::rename(path.c_str(), kept.c_str());
                docs.push_back({name, kept});
            }
        }
    }
    defaultpagesetup = saved;
    return docs;
}

} // namespace documenttest
