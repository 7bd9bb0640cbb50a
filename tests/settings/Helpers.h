#pragma once

#include "clock/ClockWindow.h"
#include "support/Fakes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace qmbbd::test {

// A real clock window on fakes: the owner and the target of the settings windows.
struct ClockBench
{
    FakeServices fakes;
    ClockWindow clock{fakes.services()};
};

using Writes = QList<QPair<QString, QString>>;

// Store writes as MemoryStore records them, spelled as literal pairs.
inline Writes writes(std::initializer_list<std::pair<const char*, const char*>> list)
{
    Writes result;
    for (const auto& [key, value] : list)
        result.append({QString::fromLatin1(key), QString::fromLatin1(value)});
    return result;
}

inline QStringList names(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* name : list)
        result.append(QString::fromLatin1(name));
    return result;
}

} // namespace qmbbd::test
