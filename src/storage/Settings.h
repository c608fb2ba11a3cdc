#pragma once
// The program's settings, kept in section [Config] of the settings file "Vell.ini" in the data
// folder: each setting's key, its default, how its value is read and written. The window, the
// restore, the backups, the command line and the search all read them here.
//
// The file may have been edited by hand or damaged: a key that is missing, or whose value its
// setting cannot take, gives the default, and a file that cannot be read gives every default.
// A write changes the values of the keys it is given and keeps every other byte of the file
// (IniFile.h), atomically. Texts are stored in GBK, with the GB18030 form of a character GBK
// lacks; a text that would not read back as it was written is not written (SettingsCanKeep).
//
// Section [Layout] keeps the windows' places and sizes under keys each window names (see the
// end of this file). The maker's addresses ([Update]) are read with the update check.
#include "IniFile.h"

#include <QList>
#include <QString>

struct Settings {
    int AutoSaveTime = 0;        // minutes between timed backups; 0 or less: none
    int IsDelOrgNode = 1;        // 1: a drag within the library tree moves, else it copies
    bool KeepPlace = false;      // a move, paste or drop keeps the open folders (1)
    bool CheckDuplicates = true; // an import asks before storing a copy of a stored document
    bool TrashOnDelete = true;   // deleted documents' files go to the trash; off only when
                                 // the file says 0, false, no or off
    int BackupKeep = 1;          // generations a backup keeps, as written: see keptBackups()
    QString BackupSecond;        // the folder of a second copy of every backup; empty: none
    int BackupVerifyDays = 7;    // as written: see verifyDays()
    QString Language;            // the interface's: "zh_CN", "en", or empty for the system's
    bool Ocr = true;             // recognition of scans and pictures for the search
    int OcrPages = 200;          // as written: see ocrPageLimit()
    int FindIn = 0;              // what the find line looks in: 0 names, 1 contents
    bool Preview = false;        // the library window shows its preview pane (1)
    QString LastImportFolder;    // where the last batch import read from
    QString LastExportFolder;    // where the last export-all wrote to
    // The Chinese recognised, with English: "chi_sim" or "chi_tra".
    QString OcrChinese = QStringLiteral("chi_sim");

    // Generations kept by a backup, 1 to 99.
    int keptBackups() const;
    // Days after which a completed backup sets off the verification of the library's backups,
    // 0 (never) to 365.
    int verifyDays() const;
    // Pages of a document recognised at most, 1 to 5000.
    int ocrPageLimit() const;

    bool operator==(const Settings&) const = default;
};

// The settings' keys, in the order a write of several adds the missing ones to the file.
enum class SettingKey {
    AutoSaveTime,
    IsDelOrgNode,
    BackupKeep,
    BackupSecond,
    BackupVerifyDays,
    KeepPlace,
    CheckDuplicates,
    Language,
    TrashOnDelete,
    Ocr,
    OcrChinese,
    OcrPages,
    FindIn,
    Preview,
    LastImportFolder,
    LastExportFolder,
};

// The key's name in the file ("AutoSaveTime").
QString SettingKeyName(SettingKey key);

// The settings file of the data folder (which may or may not end in a separator).
QString SettingsFileIn(const QString& folder);

// The section a new settings file starts with: "[Config]" and the defaults of AutoSaveTime and
// IsDelOrgNode, with LF line ends.
QByteArray NewSettingsSection();

// The settings in the file at path, in one read.
Settings ReadSettings(const QString& path);

// The keys whose values differ between before and after, in the order of SettingKey.
QList<SettingKey> ChangedSettings(const Settings& before, const Settings& after);

// Writes the values of keys in the file at path, creating it when it is missing; every other
// key and byte stays as it was. False, with the file as it was, when a text of keys cannot be
// kept or the file cannot be read or written whole (a full disk, a folder or file that may not
// be written). Before it, removes the temporary files that writes killed before their rename
// left beside the file.
bool WriteSettings(const QString& path, const Settings& values, const QList<SettingKey>& keys);

// The value of key in section [Layout], as IniReadString gives it.
std::optional<QString> ReadLayoutValue(const QString& path, const QString& key);
// The value of key in section [Layout] as a number; fallback when it is missing or none.
int ReadLayoutNumber(const QString& path, const QString& key, int fallback);
// Writes values in section [Layout] as WriteSettings writes its keys.
bool WriteLayoutValues(const QString& path, const QList<IniValue>& values);

// Whether the settings file keeps text as it is: it comes back the same from GBK (no half of a
// surrogate pair), holds no control character (a line break would end its line early) and has
// no blanks around it (a value's blanks are not read).
bool SettingsCanKeep(const QString& text);
