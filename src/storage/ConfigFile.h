#pragma once
// The settings file "Vell.ini", section Config: what the program reads from it. The file may
// have been edited by hand or damaged; whatever a key cannot say gives that key's default.
#include <QString>

struct ConfigValues {
    int AutoSaveTime = 0;        // minutes between timed backups; 0: none
    int IsDelOrgNode = 1;        // 1: a drag within the library tree moves
    bool KeepPlace = false;      // a move, paste or drop keeps the open folders
    bool CheckDuplicates = true; // an import asks before storing a copy of a stored document
    bool TrashOnDelete = true;   // a deleted document's file goes to the desktop's trash
};

// Key names below the section "Config".
inline constexpr char kConfigAutoSaveTime[] = "Config/AutoSaveTime";
inline constexpr char kConfigIsDelOrgNode[] = "Config/IsDelOrgNode";
inline constexpr char kConfigKeepPlace[] = "Config/KeepPlace";
inline constexpr char kConfigCheckDuplicates[] = "Config/CheckDuplicates";
inline constexpr char kConfigTrashOnDelete[] = "Config/TrashOnDelete";

// Reads the settings at path; a missing or unreadable file gives the defaults.
ConfigValues ReadConfig(const QString& path);

// Removes the temporary files that writes of the settings file at path left when they were
// killed before their rename. Called before each write.
void RemoveStaleConfigTemporaries(const QString& path);
