/*
 * Restores the widths the user gave a header's columns from the settings file and writes back the
 * ones the user changes. The constructor reads each key and applies in-range widths inside
 * ByProgram, so that resize is not counted as the user's. Each sectionResized signal reaches
 * resized(), which marks the matching entry and restarts the single-shot timer. The timer's
 * timeout and the destructor both call Save.
 */
#include "ColumnWidths.h"

#include "Settings.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QTimer>
#include <algorithm>

ColumnWidths::ColumnWidths(QHeaderView* header, const QString& settingsFile,
                           std::initializer_list<ColumnKey> keys)
    : QObject(header), rest_(new QTimer(this)) {
    // A relative or empty path leaves file_ empty, so nothing is read here and Save writes
    // nothing.
    if (QFileInfo(settingsFile).isAbsolute())
        file_ = settingsFile;
    for (const ColumnKey& k : keys) {
        const QString key = QLatin1String(k.key);
        int width = header->sectionSize(k.column);
        if (!file_.isEmpty()) {
            const int stored = ReadLayoutNumber(file_, key, 0);
            // The default of 0 lies below kMinWidth, so it is passed over like any other
            // out-of-range value and the header keeps its own width.
            if (stored >= kMinWidth && stored <= kMaxWidth) {
                width = stored;
                ByProgram([&] { header->resizeSection(k.column, width); });
            }
        }
        kept_.push_back({k.column, key, width, false});
    }
    rest_->setSingleShot(true);
    rest_->setInterval(kRestMs);
    connect(rest_, &QTimer::timeout, this, &ColumnWidths::Save);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { resized(column, width); });
}

ColumnWidths::~ColumnWidths() {
    Save();
}

void ColumnWidths::resized(int column, int width) {
    // byProgram_ is above zero only while ByProgram runs its callback.
    if (byProgram_ > 0 || width <= 0) // a hidden column is no width of the user's
        return;
    for (Kept& k : kept_) {
        if (k.column == column && k.width != width) {
            k.width = width;
            k.changed = true;
            // Each step of a drag restarts the timer, so the write happens kRestMs after the last
            // step.
            rest_->start();
        }
    }
}

void ColumnWidths::Save() {
    rest_->stop();
    if (file_.isEmpty())
        return;
    // Only the columns the user sized: the others keep following the list's own widths.
    QList<IniValue> values;
    for (const Kept& k : kept_)
        if (k.changed)
            values.append({k.key, QString::number(std::clamp(k.width, kMinWidth, kMaxWidth))});
    if (values.isEmpty() || !WriteLayoutValues(file_, values))
        return; // kept for the next try
    for (Kept& k : kept_)
        k.changed = false;
}
