#include "FileOrder.h"

#include <QCollator>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

std::mutex g_lock;
std::optional<QLocale> g_locale;

QCollator fileCollator() {
    QCollator collator(FileOrderLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    return collator;
}

// A name split as a file manager compares it: the name before its extension first, so that
// "纪要.doc" comes before "纪要 (2).doc", then the extension. A leading dot (a hidden file's)
// starts no extension.
struct SortKey {
    QString base;
    QString extension;
    QString name;
    bool folder = false;
};

SortKey keyOf(const QString& name, bool folder) {
    const qsizetype dot = folder ? -1 : name.lastIndexOf(u'.');
    if (dot <= 0)
        return {name, {}, name, folder};
    return {name.left(dot), name.mid(dot + 1), name, folder};
}

// A total order: folders first; what the collator finds equal ("a" and "A") is ordered by its
// characters, so that a listing comes out the same every time.
bool before(const QCollator& collator, const SortKey& a, const SortKey& b) {
    if (a.folder != b.folder)
        return a.folder;
    if (const int c = collator.compare(a.base, b.base); c != 0)
        return c < 0;
    if (const int c = collator.compare(a.extension, b.extension); c != 0)
        return c < 0;
    return a.name < b.name;
}

} // namespace

void SetFileOrderLocale(const QLocale& locale) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_locale = locale;
}

QLocale FileOrderLocale() {
    const std::lock_guard<std::mutex> hold(g_lock);
    return g_locale.value_or(QLocale());
}

void SortFileNames(QStringList& names) {
    const QCollator collator = fileCollator();
    std::vector<SortKey> keys;
    keys.reserve(size_t(names.size()));
    for (const QString& name : names)
        keys.push_back(keyOf(name, false));
    std::sort(keys.begin(), keys.end(),
              [&collator](const SortKey& a, const SortKey& b) { return before(collator, a, b); });
    names.clear();
    for (SortKey& key : keys)
        names.append(std::move(key.name));
}

void SortFileEntries(QFileInfoList& entries) {
    const QCollator collator = fileCollator();
    // Each entry's name and kind are read once, not at every comparison.
    std::vector<std::pair<SortKey, QFileInfo>> keyed;
    keyed.reserve(size_t(entries.size()));
    for (const QFileInfo& entry : entries)
        keyed.emplace_back(keyOf(entry.fileName(), entry.isDir()), entry);
    std::sort(keyed.begin(), keyed.end(), [&collator](const auto& a, const auto& b) {
        return before(collator, a.first, b.first);
    });
    entries.clear();
    for (auto& [key, entry] : keyed)
        entries.append(std::move(entry));
}
