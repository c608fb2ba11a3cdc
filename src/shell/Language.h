#pragma once
// The language of the user interface. The program's own texts are Chinese; an English
// translation (Qt Linguist, "translations/juanxia_en.qm" among the program's data files)
// is used when the setting Language of the settings file asks for it, or, without the
// setting, when the system's language is not Chinese.
#include <QLocale>
#include <QString>
#include <memory>
#include <vector>

class QTranslator;

// "zh_CN" or "en": the language the interface speaks now, as the installed translation says.
// Names the program makes for the user (a restored library, a folder of repairs) and the
// manual follow it.
QString InterfaceLanguage();

// The manual's file name among the program's data files for the interface's language.
QString ManualFileName();

// "zh_CN" or "en": setting is the Language value of the settings file ("" for none).
QString ChosenLanguage(const QString& setting, const QLocale& system);

// The translators for language, installed into the application: the program's own and
// Qt's (its dialogs and buttons). translationsDir holds the program's .qm files. They stay
// installed while the returned objects live. Nothing is installed for a language whose file
// is missing, and the program then speaks Chinese.
std::vector<std::unique_ptr<QTranslator>> InstallLanguage(const QString& language,
                                                          const QString& translationsDir);
