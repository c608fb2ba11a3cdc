/*
 * Decides whether a library name can be used as one plain entry of the library folder, using
 * ContainsIllegalChar for the forbidden characters and local tests for blank names, dot-only
 * names, control characters and Windows device names.
 */
#include "LibraryName.h"

#include "FileUtils.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

bool isControl(QChar c) {
    // Codes below 0x20 and DEL are caught by value; any other Unicode control character is caught
    // by its category.
    return c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control;
}

// Names the Windows file system takes for devices, with or without an extension.
bool isDeviceName(const QString& name) {
    // The stem is the text before the first dot, trimmed and upper-cased, so "con.txt" and "Com1
    // .doc" both give a device stem.
    const QString stem = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(stem))
        return true;
    return stem.size() == 4 &&
           (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem.at(3) >= QLatin1Char('1') && stem.at(3) <= QLatin1Char('9');
}

} // namespace

bool IsLegalLibraryName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (trimmed.count(QLatin1Char('.')) == trimmed.size()) // ".", "..", "..."
        return false;
    // The untrimmed name is checked, so control characters that trimming would drop also make the
    // name illegal.
    for (QChar c : name)
        if (isControl(c))
            return false;
    if (ContainsIllegalChar(name))
        return false;
    return !isDeviceName(name);
}

QString IllegalLibraryNameText() {
    return QCoreApplication::translate("LibraryName", "信息库名为非法值!");
}
