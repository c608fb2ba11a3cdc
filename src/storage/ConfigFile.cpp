/*
 * Turns the Config section of an INI settings file into ConfigValues, key by key with defaults,
 * and removes temporaries left by interrupted writes.
 */
#include "ConfigFile.h"

#include "FileReplace.h"

#include <QSettings>

#include <algorithm>

namespace {

int intValue(const QSettings& ini, const char* key, int fallback) {
    bool ok = false;
    const int value = ini.value(QLatin1String(key)).toInt(&ok);
    // A missing key, or one whose value is not an integer, gives fallback.
    return ok ? value : fallback;
}

} // namespace

ConfigValues ReadConfig(const QString& path) {
    ConfigValues values;
    const QSettings ini(path, QSettings::IniFormat);
    // A file QSettings cannot read gives all defaults rather than a partial read.
    if (ini.status() != QSettings::NoError)
        return values;
    values.AutoSaveTime = intValue(ini, kConfigAutoSaveTime, values.AutoSaveTime);
    values.IsDelOrgNode = intValue(ini, kConfigIsDelOrgNode, values.IsDelOrgNode);
    // Only exactly 1 turns it on; 2 or any text leaves it off.
    values.KeepPlace = intValue(ini, kConfigKeepPlace, 0) == 1;
    // Any integer but 0 keeps the check; a missing key keeps it too.
    values.CheckDuplicates = intValue(ini, kConfigCheckDuplicates, 1) != 0;
    // Only a value that plainly says no turns the trash off.
    const QString trash =
        ini.value(QLatin1String(kConfigTrashOnDelete)).toString().trimmed().toLower();
    // A missing key reads as empty and so leaves the trash on.
    values.TrashOnDelete = !(trash == QLatin1String("0") || trash == QLatin1String("false") ||
                             trash == QLatin1String("no") || trash == QLatin1String("off"));
    return values;
}

void RemoveStaleConfigTemporaries(const QString& path) {
    // A settings file is text: its first bytes hold no control characters but line ends.
    RemoveStaleTemporaries(path, [](QByteArrayView head) {
        // Bytes 0x80 and above pass, so multi-byte text counts as text.
        return std::all_of(head.begin(), head.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\r' || c == '\t';
        });
    });
}
