// The steps of the undo history: scopes, labels, and taking a step back or doing it again.
#include "EditHistory.h"

#include "DocFolder.h"
#include "EditStep.h"
#include "Gbk.h"

using namespace edit;

namespace {

// Looks text up in the "UndoStack" context, the one under which record marks its verbs with
// QT_TRANSLATE_NOOP, so those marked verbs are found when a label is made.
QString tr(const char* text) {
    return QCoreApplication::translate("UndoStack", text);
}

} // namespace

// Neither callback is called here; Records() and Folder() call them on each use, so a library read
// again is seen by the same history.
EditHistory::EditHistory(std::function<tcxlist*()> records, std::function<QString()> docFolder)
    : records_(std::move(records)), docFolder_(std::move(docFolder)) {}

EditHistory::~EditHistory() = default;

DocFolder EditHistory::Folder() const {
    return DocFolder(docFolder_());
}

// Committing first closes what an enclosing scope recorded so far as a step under the outer verb;
// changes from here on gather in a fresh pending step under this verb.
EditHistory::Scope::Scope(EditHistory& history, const QString& verb) : history_(history) {
    history_.commit(); // what the enclosing command did so far is a step of its own
    history_.verbs_.push_back(verb);
    history_.pending_ = std::make_unique<Step>();
    history_.pending_->verb = verb;
}

// After its own step is committed and its verb dropped, a pending step is reopened under the
// enclosing verb, so the outer command's later changes make a further step; with no scope left,
// pending_ stays empty and each later change becomes a step through record.
EditHistory::Scope::~Scope() {
    history_.commit();
    history_.verbs_.pop_back();
    if (!history_.verbs_.empty()) {
        history_.pending_ = std::make_unique<Step>();
        history_.pending_->verb = history_.verbs_.back();
    }
}

void EditHistory::record(Change change) {
    // Changes reported while apply is running are not recorded, so taking a step back or again
    // adds no step of its own.
    if (applying_)
        return;
    if (pending_) {
        pending_->changes.push_back(std::move(change));
        return;
    }
    // A change outside any command's scope is a step of its own.
    static const char* const verbs[] = {
        QT_TRANSLATE_NOOP("UndoStack", "新增"),     QT_TRANSLATE_NOOP("UndoStack", "删除"),
        QT_TRANSLATE_NOOP("UndoStack", "移动"),     QT_TRANSLATE_NOOP("UndoStack", "修改名称"),
        QT_TRANSLATE_NOOP("UndoStack", "关联文档"), QT_TRANSLATE_NOOP("UndoStack", "登记文档")};
    pending_ = std::make_unique<Step>();
    // The array is indexed by the kind's place in Change::Kind: six verbs for the six kinds from
    // Arrive to FileRename, so their order must follow the enum's.
    pending_->verb = tr(verbs[int(change.kind)]);
    pending_->changes.push_back(std::move(change));
    commit();
}

void EditHistory::commit() {
    // pending_ is empty from here on; a step with no changes is dropped without clearing undone_
    // or calling onChanged.
    std::unique_ptr<Step> step = std::move(pending_);
    if (!step || step->changes.empty())
        return;
    // One record (a move takes one out and puts it, or its copy, back): its name; many: how
    // many documents came or went.
    using K = Change::Kind;
    std::vector<const Change*> records;
    for (const Change& c : step->changes)
        if (c.kind != K::FileIn && c.kind != K::FileRename)
            records.push_back(&c);
    const bool oneMove =
        records.size() == 2 && records[0]->kind == K::Leave && records[1]->kind == K::Arrive;
    step->label = step->verb;
    if (records.size() == 1 || oneMove) {
        const Change& c = *records.front();
        // A Rename quotes c.name, the name the record no longer carries; in a move, the leaving
        // record's name is quoted.
        const QByteArray& name = c.kind == K::Rename ? c.name : c.record->Mc;
        step->label += tr("“%1”").arg(fromGbk(name));
    } else if (!records.empty()) {
        int documents = 0;
        for (const Change* c : records)
            if (c->kind == K::Arrive || c->kind == K::Move)
                documents += documentsIn(c->record);
        // Documents that left are counted only when none came or moved. Example: three Leave
        // changes whose records hold 4, 0 and 2 documents give 6.
        if (documents == 0)
            for (const Change* c : records)
                if (c->kind == K::Leave)
                    documents += documentsIn(c->record);
        step->label += tr(" (%1 个文档)").arg(documents);
    }
    done_.push_back(std::move(step));
    undone_.clear(); // what was taken back can no longer be done again
    if (onChanged)
        onChanged();
}

QString EditHistory::UndoLabel() const {
    return done_.empty() ? QString() : done_.back()->label;
}

QString EditHistory::RedoLabel() const {
    return undone_.empty() ? QString() : undone_.back()->label;
}

QString EditHistory::Undo() {
    if (done_.empty())
        return QString();
    QString why;
    // On failure the step stays on done_ to be tried again, unless apply set outOfStep_, when
    // every step is forgotten.
    if (!apply(*done_.back(), false, &why)) {
        if (outOfStep_)
            Clear();
        return why;
    }
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    if (onChanged)
        onChanged();
    return QString();
}

QString EditHistory::Redo() {
    if (undone_.empty())
        return QString();
    QString why;
    // Mirrors Undo: the step is applied forward and passes from undone_ back to done_ only on
    // success.
    if (!apply(*undone_.back(), true, &why)) {
        if (outOfStep_)
            Clear();
        return why;
    }
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    if (onChanged)
        onChanged();
    return QString();
}

void EditHistory::Clear() {
    changedAll_.clear();
    done_.clear();
    undone_.clear();
    pending_.reset();
    if (onChanged)
        onChanged();
}

QSet<QString> EditHistory::HeldFiles() const {
    QSet<QString> names;
    // The pending step is not searched; a change adds its held names only while it holds its
    // record out with its files.
    for (const auto* steps : {&done_, &undone_})
        for (const auto& step : *steps)
            for (const Change& c : step->changes) {
                if (c.out && c.withFiles)
                    for (const Change::Held& h : c.held)
                        if (!h.held.isEmpty())
                            names.insert(h.held);
                if (c.kind == Change::Kind::FileIn && c.fileHeld)
                    names.insert(c.other);
            }
    return names;
}

bool EditHistory::apply(Step& step, bool forward, QString* why) {
    applying_ = true;
    changedAll_.clear();
    outOfStep_ = false;
    const int n = int(step.changes.size());
    int done = 0;
    for (; done < n; ++done) {
        // Going back runs the changes last to first, so each one meets the paths as they stood
        // when it was made.
        Change& c = step.changes[size_t(forward ? done : n - 1 - done)];
        if (!applyChange(c, forward, why))
            break;
    }
    // The reasons of the rollback are dropped, so why keeps the first failure's. Example: going
    // back with n 4, change 1 fails at done 2; changes 2 then 3 are applied forward again.
    if (done < n) {
        // Put back what this step already changed, in the reverse order.
        for (int i = done; i-- > 0;) {
            Change& c = step.changes[size_t(forward ? i : n - 1 - i)];
            QString ignored;
            applyChange(c, !forward, &ignored);
        }
    }
    applying_ = false;
    return done == n;
}
