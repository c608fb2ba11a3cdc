#pragma once
#include <QString>

// Folder of the checked-in test fixtures.
inline QString fixturePath(const QString& name) {
    return QStringLiteral(JUANXIA_FIXTURES "/") + name;
}
