#pragma once
// Keeps the widths the user gives the columns of a list, each column under a key of its own in
// the [Layout] section of the settings file. At the start the stored widths replace the
// list's own (a width out of reason is passed over, and with nothing stored the list keeps
// its own); a width the user changes is written once the change has rested for a moment (not
// at each step of a drag), and at the latest when the list goes. The widths the program gives
// a column do not count as the user's: set them inside ByProgram.
#include <QObject>
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

class QHeaderView;
class QTimer;

struct ColumnKey {
    int column;
    const char* key; // in [Layout]
};

class ColumnWidths final : public QObject {
public:
    // Child of header. settingsFile: the settings file's absolute path; anything else (no
    // program folder) keeps nothing and reads nothing.
    ColumnWidths(QHeaderView* header, const QString& settingsFile,
                 std::initializer_list<ColumnKey> keys);
    ~ColumnWidths() override; // writes what is not yet written

    // Runs set, whose column widths are the program's, not the user's.
    template <typename F> void ByProgram(F&& set) {
        ++byProgram_;
        std::forward<F>(set)();
        --byProgram_;
    }
    // Writes the user's widths now, if any changed since the last write.
    void Save();

    static constexpr int kMinWidth = 40;
    static constexpr int kMaxWidth = 2000;
    static constexpr int kRestMs = 500; // how long a change rests before it is written

private:
    void resized(int column, int width);

    QString file_;
    struct Kept {
        int column;
        QString key;
        int width;
        bool changed; // by the user, since the last write
    };
    std::vector<Kept> kept_;
    QTimer* rest_;
    int byProgram_ = 0;
};
