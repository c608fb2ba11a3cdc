#pragma once
// Decodes the stored names of a whole library for display, as fromGbk does, but without
// a converter call per name: ASCII and two-byte GBK characters go through a table made once
// from the same converter. A name holding anything else is handed to fromGbk, so the
// result is always exactly fromGbk's.
#include <QByteArrayView>
#include <QString>

QString decodeRecordName(QByteArrayView bytes);
