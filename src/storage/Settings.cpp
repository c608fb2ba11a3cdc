/*
 * Reads and writes the settings through one table that ties each SettingKey to its name in the
 * file, its reading rule and its member of Settings. A read fetches every name in one call and
 * turns each text into a member by its rule, falling back to the member's default. textOf turns a
 * member back into the text a write stores, and both the change list and the writes use it. Every
 * write, of settings or of layout, goes through writeValues, which refuses the whole write if any
 * value cannot be kept.
 */
#include "Settings.h"

#include "FileReplace.h"
#include "Gbk.h"
#include "IniFile.h"

#include <algorithm>
#include <optional>
#include <variant>

namespace {

// Section names. The layout functions share the file and the write path, but use their own
// section.
const QString kSection = QStringLiteral("Config");
const QString kLayout = QStringLiteral("Layout");

// How a value is read. A number that the file does not hold as one is the default.
enum class Rule {
    Number,   // a decimal number
    One,      // 1 when the number is 1, else 0 (false)
    NotZero,  // true unless the number is 0
    UnlessNo, // true unless the text says 0, false, no or off
    Text,     // the text as it is
    Trimmed,  // the text without white space around it
    Language, // "zh_CN" or "en", else empty
    Chinese,  // "chi_tra" in any letter case, else "chi_sim"
};

using Field = std::variant<int Settings::*, bool Settings::*, QString Settings::*>;

// The type of the member that field points to chooses the reader in ReadSettings (readInt,
// readBool or readText) and the written form in textOf.
struct Row {
    SettingKey key;
    const char* name;
    Rule rule;
    Field field;
};

// In the order of SettingKey.
constexpr Row kRows[] = {
    {SettingKey::AutoSaveTime, "AutoSaveTime", Rule::Number, &Settings::AutoSaveTime},
    {SettingKey::IsDelOrgNode, "IsDelOrgNode", Rule::Number, &Settings::IsDelOrgNode},
    {SettingKey::BackupKeep, "BackupKeep", Rule::Number, &Settings::BackupKeep},
    {SettingKey::BackupSecond, "BackupSecond", Rule::Trimmed, &Settings::BackupSecond},
    {SettingKey::BackupVerifyDays, "BackupVerifyDays", Rule::Number, &Settings::BackupVerifyDays},
    {SettingKey::KeepPlace, "KeepPlace", Rule::One, &Settings::KeepPlace},
    {SettingKey::CheckDuplicates, "CheckDuplicates", Rule::NotZero, &Settings::CheckDuplicates},
    {SettingKey::Language, "Language", Rule::Language, &Settings::Language},
    {SettingKey::TrashOnDelete, "TrashOnDelete", Rule::UnlessNo, &Settings::TrashOnDelete},
    {SettingKey::Ocr, "Ocr", Rule::NotZero, &Settings::Ocr},
    {SettingKey::OcrChinese, "OcrChinese", Rule::Chinese, &Settings::OcrChinese},
    {SettingKey::OcrPages, "OcrPages", Rule::Number, &Settings::OcrPages},
    {SettingKey::FindIn, "FindIn", Rule::One, &Settings::FindIn},
    {SettingKey::Preview, "Preview", Rule::One, &Settings::Preview},
    {SettingKey::LastImportFolder, "LastImportFolder", Rule::Text, &Settings::LastImportFolder},
    {SettingKey::LastExportFolder, "LastExportFolder", Rule::Text, &Settings::LastExportFolder},
};
// The two checks fail the build if a key has no row or a row is out of place, which rowOf's direct
// indexing needs.
static_assert(std::size(kRows) == size_t(SettingKey::LastExportFolder) + 1);
static_assert([] {
    for (size_t i = 0; i < std::size(kRows); ++i)
        if (size_t(kRows[i].key) != i)
            return false;
    return true;
}());

const Row& rowOf(SettingKey key) {
    return kRows[size_t(key)];
}

// A missing text, or one toInt rejects (such as "" or "12abc"), gives fallback. "-3" gives -3.
int numberOr(const std::optional<QString>& text, int fallback) {
    bool ok = false;
    const int n = text ? text->toInt(&ok) : 0;
    return ok ? n : fallback;
}

// The value text says by rule, given the setting's default.
int readInt(Rule rule, const std::optional<QString>& text, int fallback) {
    // This rule applies to FindIn: "1" gives 1, while "2" or "-1" give 0. With the text missing
    // and a fallback of 0, the result is 0.
    return rule == Rule::One ? (numberOr(text, fallback) == 1 ? 1 : 0) : numberOr(text, fallback);
}

bool readBool(Rule rule, const std::optional<QString>& text, bool fallback) {
    switch (rule) {
    case Rule::One:
        // KeepPlace: "1" gives true, and "2" gives false. Text that is not a number gives the
        // default.
        return numberOr(text, fallback ? 1 : 0) == 1;
    case Rule::UnlessNo: {
        // A missing key reads as empty text, which is not a "no" word, so the result is true. "
        // Off " trims and lowers to "off" and gives false. "yes" or "2" give true.
        const QString no = text.value_or(QString()).trimmed().toLower();
        return !(no == QLatin1String("0") || no == QLatin1String("false") ||
                 no == QLatin1String("no") || no == QLatin1String("off"));
    }
    default:
        return numberOr(text, fallback ? 1 : 0) != 0;
    }
}

QString readText(Rule rule, const std::optional<QString>& text, const QString& fallback) {
    // The rule also applies to the fallback when the key is missing. Language compares exactly, so
    // "EN" or " en" give empty. Chinese turns " CHI_TRA " into "chi_tra" and any other text into
    // "chi_sim".
    const QString value = text.value_or(fallback);
    switch (rule) {
    case Rule::Trimmed:
        return value.trimmed();
    case Rule::Language:
        return value == QLatin1String("zh_CN") || value == QLatin1String("en") ? value : QString();
    case Rule::Chinese:
        return value.trimmed().toLower() == QLatin1String("chi_tra") ? QStringLiteral("chi_tra")
                                                                     : QStringLiteral("chi_sim");
    default:
        return value;
    }
}

// The text a write gives the value of row.
QString textOf(const Row& row, const Settings& values) {
    // A bool is written as "1" or "0", which the One and NotZero rules read back as the same
    // value. An int is written in decimal.
    return std::visit(
        [&values](auto member) -> QString {
            const auto& value = values.*member;
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                return value;
            else if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
                return value ? QStringLiteral("1") : QStringLiteral("0");
            else
                return QString::number(value);
        },
        row.field);
}

} // namespace

int Settings::keptBackups() const {
    // Out-of-range written values are clamped, not rejected: 0 gives 1, and 150 gives 99.
    return std::clamp(BackupKeep, 1, 99);
}

int Settings::verifyDays() const {
    return std::clamp(BackupVerifyDays, 0, 365);
}

int Settings::ocrPageLimit() const {
    return std::clamp(OcrPages, 1, 5000);
}

QString SettingKeyName(SettingKey key) {
    return QLatin1String(rowOf(key).name);
}

// "D:/data" gives "D:/data/Vell.ini", and "D:\data\" keeps its own separator. An empty folder
// gives the bare relative name.
QString SettingsFileIn(const QString& folder) {
    const QString name = QStringLiteral("Vell.ini");
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'/' + name;
}

QByteArray NewSettingsSection() {
    const Settings defaults;
    // Only two keys start a new file, as "AutoSaveTime=0" and "IsDelOrgNode=1". Their names and
    // numbers are ASCII, so toLatin1 loses nothing.
    QByteArray text = '[' + kSection.toLatin1() + "]\n";
    for (SettingKey key : {SettingKey::AutoSaveTime, SettingKey::IsDelOrgNode})
        text += QByteArray(rowOf(key).name) + '=' + textOf(rowOf(key), defaults).toLatin1() + '\n';
    return text;
}

Settings ReadSettings(const QString& path) {
    QStringList names;
    for (const Row& row : kRows)
        names << QLatin1String(row.name);
    // texts[i] is read as the answer for names[i], that is, for kRows[i].
    const QList<std::optional<QString>> texts = IniReadStrings(path, kSection, names);
    const Settings defaults;
    // values starts from the defaults as well. The three get_if branches cover all three member
    // types the variant can hold.
    Settings values;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        const std::optional<QString>& text = texts[qsizetype(i)];
        if (auto* n = std::get_if<int Settings::*>(&row.field))
            values.*(*n) = readInt(row.rule, text, defaults.*(*n));
        else if (auto* b = std::get_if<bool Settings::*>(&row.field))
            values.*(*b) = readBool(row.rule, text, defaults.*(*b));
        else if (auto* t = std::get_if<QString Settings::*>(&row.field))
            values.*(*t) = readText(row.rule, text, defaults.*(*t));
    }
    return values;
}

QList<SettingKey> ChangedSettings(const Settings& before, const Settings& after) {
    QList<SettingKey> changed;
    for (const Row& row : kRows)
        if (textOf(row, before) != textOf(row, after))
            changed << row.key;
    return changed;
}

namespace {

bool writeValues(const QString& path, const QString& section, const QList<IniValue>& values) {
    // A single value that cannot be kept rejects the whole write before the file or any temporary
    // is touched.
    if (!std::all_of(values.begin(), values.end(),
                     [](const IniValue& v) { return SettingsCanKeep(v.value); }))
        return false;
    // A settings file is text: its first bytes hold no control characters but line ends.
    RemoveStaleTemporaries(path, [](QByteArrayView head) {
        // A leftover counts as a settings temporary only if each of its first bytes is printable,
        // or a tab, CR or LF. An empty head passes.
        return std::all_of(head.begin(), head.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\r' || c == '\t';
        });
    });
    return IniWriteValues(path, section, values);
}

} // namespace

bool WriteSettings(const QString& path, const Settings& values, const QList<SettingKey>& keys) {
    QList<IniValue> lines;
    for (SettingKey key : keys)
        lines.append({SettingKeyName(key), textOf(rowOf(key), values)});
    return writeValues(path, kSection, lines);
}

std::optional<QString> ReadLayoutValue(const QString& path, const QString& key) {
    return IniReadString(path, kLayout, key);
}

int ReadLayoutNumber(const QString& path, const QString& key, int fallback) {
    // Missing or non-numeric layout values give fallback, through the same parse as the settings.
    return numberOr(ReadLayoutValue(path, key), fallback);
}

bool WriteLayoutValues(const QString& path, const QList<IniValue>& values) {
    return writeValues(path, kLayout, values);
}

bool SettingsCanKeep(const QString& text) {
    // The checks run in order and stop at the first failure, so text with blanks around it is
    // rejected before the GBK round trip runs.
    return text == text.trimmed() && fromGbk(toGbk(text)) == text &&
           std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}
