/*
 * Starts from the built-in update addresses and replaces each one with its non-empty value from
 * the [Update] section of a settings file.
 */
#include "UpdateSettings.h"

#include "AppState.h"
#include "ProfileFile.h"

#include <QFile>

UpdateSettings DefaultUpdateSettings() {
    return {QStringLiteral("https://update.juanxia.example.org"),
            QStringLiteral("https://juanxia.example.org/"), QStringLiteral("juanxia@example.org")};
}

UpdateSettings ReadUpdateSettings(const QString& path) {
    UpdateSettings s = DefaultUpdateSettings();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return s;
    // Only the first mebibyte is parsed; a longer file is cut off there.
    const QByteArray content = file.read(1 << 20);
    const QString section = QStringLiteral("Update");
    for (auto [key, value] : {std::pair{QStringLiteral("Server"), &s.Server},
                              std::pair{QStringLiteral("HomePage"), &s.HomePage},
                              std::pair{QStringLiteral("Mail"), &s.Mail}}) {
        // A value of spaces alone counts as empty and keeps the default.
        const QString read = ReadProfileString(content, section, key, QString()).trimmed();
        if (!read.isEmpty())
            *value = read;
    }
    return s;
}

UpdateSettings CurrentUpdateSettings() {
    return ReadUpdateSettings(settingsFile());
}
