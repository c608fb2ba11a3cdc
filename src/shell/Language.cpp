#include "Language.h"

#include "FileOrder.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString ChosenLanguage(const QString& setting, const QLocale& system) {
    if (setting == QLatin1String("zh_CN") || setting == QLatin1String("en"))
        return setting;
    return system.language() == QLocale::Chinese ? QStringLiteral("zh_CN") : QStringLiteral("en");
}

QString InterfaceLanguage() {
    // The English translation gives this string its own code, so the answer is whatever the
    // installed translators make of it, in the program and in tests alike.
    return QCoreApplication::translate("Language", "zh_CN",
                                       "the code of the interface's language: en in English");
}

QString ManualFileName() {
    return InterfaceLanguage() == QLatin1String("en") ? QStringLiteral("help_en.html")
                                                      : QStringLiteral("help.html");
}

std::vector<std::unique_ptr<QTranslator>> InstallLanguage(const QString& language,
                                                          const QString& translationsDir) {
    std::vector<std::unique_ptr<QTranslator>> installed;
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const auto install = [&installed](std::unique_ptr<QTranslator> translator) {
        QCoreApplication::installTranslator(translator.get());
        installed.push_back(std::move(translator));
    };
    if (language == QLatin1String("en")) {
        auto own = std::make_unique<QTranslator>();
        if (own->load(QStringLiteral("juanxia_en"), translationsDir))
            install(std::move(own));
        return installed; // Qt's own texts are English already
    }
    // Files dropped or imported come in the order a Chinese file manager shows them.
    SetFileOrderLocale(QLocale(QLocale::Chinese, QLocale::China));
    auto qt = std::make_unique<QTranslator>();
    if (qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                 QStringLiteral("_"), qtDir))
        install(std::move(qt));
    return installed;
}
