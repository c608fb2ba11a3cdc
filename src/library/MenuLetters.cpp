#include "MenuLetters.h"

#include <QAction>
#include <QActionEvent>
#include <QHash>
#include <QMenu>
#include <QSet>

namespace {

constexpr char kInstalled[] = "juanxiaMenuLetters";

// The letter an item prefers, by its object name without the prefix of its kind: the main
// menu's item and the popup item it forwards to share it where their names agree.
const QHash<QString, QChar>& preferred() {
    static const QHash<QString, QChar> letters = [] {
        const struct {
            const char* key;
            char letter;
        } table[] = {
            {"undo", 'U'},          {"redo", 'R'},          {"addnode", 'N'},
            {"insertnode", 'I'},    {"impdoc", 'M'},        {"expdoc", 'E'},
            {"newblank", 'B'},      {"insblank", 'K'},      {"modinode", 'A'},
            {"editname", 'A'},      {"modidoc", 'T'},       {"copy", 'C'},
            {"paste", 'P'},         {"delnode", 'D'},       {"dlenode", 'D'},
            {"fullexp", 'X'},       {"fullexpand", 'X'},    {"onelev", 'L'},
            {"onelevel", 'L'},      {"fullcol", 'O'},       {"fullcollapse", 'O'},
            {"moveup", 'G'},        {"movedown", 'J'},      {"checklib", 'K'},
            {"adddoc", 'A'},        {"addtxt", 'A'},        {"insertdoc", 'I'},
            {"batchimp", 'B'},      {"expnowdoc", 'C'},     {"expfolder", 'F'},
            {"expall", 'A'},        {"addblankword", 'W'},  {"newblankword", 'W'},
            {"addblankexcel", 'E'}, {"newblankxls", 'E'},   {"addblankdocx", 'D'},
            {"newblankdocx", 'D'},  {"addblankxlsx", 'X'},  {"newblankxlsx", 'X'},
            {"insblankword", 'W'},  {"insblankexcel", 'E'}, {"openfs", 'F'},
            {"closefs", 'C'},       {"save", 'S'},          {"saveexit", 'X'},
            {"notsaveexit", 'Q'},   {"pwdset", 'P'},        {"operateset", 'S'},
            {"help", 'H'},          {"about", 'A'},         {"online", 'O'},
            {"mailme", 'M'},        {"checkupdate", 'U'},
        };
        QHash<QString, QChar> out;
        for (const auto& row : table)
            out.insert(QLatin1String(row.key), QLatin1Char(row.letter));
        return out;
    }();
    return letters;
}

QString keyOf(const QObject* item) {
    QString name = item->objectName();
    for (const char* prefix : {"mm_", "mm", "N_", "pm_"})
        if (name.startsWith(QLatin1String(prefix))) {
            name.remove(0, int(qstrlen(prefix)));
            break;
        }
    return name.toLower();
}

// Where the "&" marking a caption's letter stands ("&&" is a plain "&"), or -1.
qsizetype markAt(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (caption[i + 1] != u'&')
            return i;
        ++i;
    }
    return -1;
}

// The letter an item's caption marks, or a null character.
QChar markedLetter(const QString& caption) {
    const qsizetype at = markAt(caption);
    return at < 0 ? QChar() : caption[at + 1].toUpper();
}

bool isLatinLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool hasHan(const QString& text) {
    for (QChar c : text)
        if (c.script() == QChar::Script_Han)
            return true;
    return false;
}

void giveLetters(QMenu* menu) {
    QSet<QChar> taken;
    QList<QAction*> unmarked;
    for (QAction* item : menu->actions()) {
        if (item->isSeparator() || item->text().isEmpty())
            continue;
        const QChar marked = markedLetter(item->text());
        if (marked.isNull())
            unmarked << item;
        else
            taken.insert(marked);
    }
    for (QAction* item : unmarked) {
        QString text = item->text();
        // What follows a tab is the item's key, shown to the right.
        const qsizetype tab = text.indexOf(u'\t');
        QString caption = tab < 0 ? text : text.left(tab);
        const QString key = tab < 0 ? QString() : text.mid(tab);
        QObject* named = item->menu() ? static_cast<QObject*>(item->menu()) : item;
        QList<QChar> candidates;
        if (const QChar wanted = preferred().value(keyOf(named)); !wanted.isNull())
            candidates << wanted;
        for (QChar c : caption)
            if (isLatinLetter(c))
                candidates << c.toUpper();
        for (char c = 'A'; c <= 'Z'; ++c)
            candidates << QLatin1Char(c);
        QChar letter;
        for (QChar c : candidates)
            if (!taken.contains(c)) {
                letter = c;
                break;
            }
        if (letter.isNull())
            continue; // a menu of more than 26 items: the rest are reached by the arrows
        taken.insert(letter);
        const qsizetype at = hasHan(caption) ? -1 : caption.indexOf(letter, 0, Qt::CaseInsensitive);
        if (at >= 0)
            caption.insert(at, u'&');
        else
            caption += u"(&"_qs + letter + u')';
        item->setText(caption + key);
    }
}

// Gives a menu's items their letters whenever an item comes or changes. The menu owns it.
class LetterKeeper final : public QObject {
public:
    explicit LetterKeeper(QMenu* menu) : QObject(menu), menu_(menu) {
        menu->installEventFilter(this);
    }

    void update() {
        // Setting a caption tells the menu of the change: that call is this one's own.
        if (busy_)
            return;
        busy_ = true;
        giveLetters(menu_);
        busy_ = false;
        for (QAction* item : menu_->actions())
            if (item->menu())
                GiveMenuLetters(item->menu());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != menu_)
            return false;
        if (event->type() == QEvent::ActionChanged) {
            update();
        } else if (event->type() == QEvent::ActionAdded && !pending_) {
            // An item is named after it is added: its letter waits for the name, until the
            // code that adds it is done.
            pending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pending_ = false;
                    update();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QMenu* const menu_;
    bool busy_ = false;
    bool pending_ = false;
};

} // namespace

void GiveMenuLetters(QMenu* menu) {
    if (!menu || menu->property(kInstalled).toBool())
        return;
    menu->setProperty(kInstalled, true);
    (new LetterKeeper(menu))->update();
}

QString MenuCaption(const QString& text) {
    const qsizetype tab = text.indexOf(u'\t');
    QString caption = tab < 0 ? text : text.left(tab);
    const QString key = tab < 0 ? QString() : text.mid(tab);
    // "(&X)" after a caption, where the letter was added.
    if (caption.size() >= 4 && caption.endsWith(u')') && caption[caption.size() - 4] == u'(' &&
        caption[caption.size() - 3] == u'&' && caption[caption.size() - 2] != u'&')
        return caption.chopped(4) + key;
    if (const qsizetype at = markAt(caption); at >= 0)
        caption.remove(at, 1);
    return caption + key;
}
