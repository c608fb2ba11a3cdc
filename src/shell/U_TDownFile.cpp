#include "U_TDownFile.h"

TDownFile::TDownFile(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DownFile"));
}
