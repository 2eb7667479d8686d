// The system's display name read straight from os-release, as a reference
// for what the version routines report on this machine.
#pragma once

#include <QFile>
#include <QString>

#include <string>

namespace svtest {

inline std::string osreleaseprettyname()
{
    QFile file(QStringLiteral("/etc/os-release"));
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(QStringLiteral("/usr/lib/os-release"));
        if (!file.open(QIODevice::ReadOnly)) return "Linux";
    }
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.endsWith('\r') ? raw.chopped(1) : raw;
        if (!line.startsWith("PRETTY_NAME=")) continue;
        QByteArray value = line.mid(12);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        QByteArray name;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            name += value[i];
        }
        if (!name.isEmpty()) return name.left(127).toStdString(); // the record's field holds 127
    }
    return "Linux";
}

} // namespace svtest
