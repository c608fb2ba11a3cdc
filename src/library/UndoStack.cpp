#include "UndoStack.h"

#include "Gbk.h"
#include "UndoStep.h"

#include <QCoreApplication>

using namespace txtops;
using namespace undo;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UndoStack", text);
}

int documentsIn(const TCxOb* record) {
    int n = 0;
    forSubtree(record,
               [&n](const TCxOb* r) { n += isDocument(dynamic_cast<const TCodeOb*>(r)) ? 1 : 0; });
    return n;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Scopes and steps

UndoStack::UndoStack(TTxtFrm& frm) : frm_(frm) {}
UndoStack::~UndoStack() = default;

UndoStack::Scope::Scope(UndoStack& stack, const QString& verb) : stack_(stack) {
    stack_.commit(); // what the enclosing command did so far is a step of its own
    stack_.verbs_.push_back(verb);
    stack_.pending_ = std::make_unique<Step>();
    stack_.pending_->verb = verb;
}

UndoStack::Scope::~Scope() {
    stack_.commit();
    stack_.verbs_.pop_back();
    if (!stack_.verbs_.empty()) {
        stack_.pending_ = std::make_unique<Step>();
        stack_.pending_->verb = stack_.verbs_.back();
    }
}

void UndoStack::record(Change change) {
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
    pending_->verb = tr(verbs[int(change.kind)]);
    pending_->changes.push_back(std::move(change));
    commit();
}

void UndoStack::commit() {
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
        const QByteArray& name = c.kind == K::Rename ? c.name : c.record->Mc;
        step->label += tr("“%1”").arg(fromGbk(name));
    } else if (!records.empty()) {
        int documents = 0;
        for (const Change* c : records)
            if (c->kind == K::Arrive)
                documents += documentsIn(c->record);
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

QString UndoStack::UndoLabel() const {
    return done_.empty() ? QString() : done_.back()->label;
}

QString UndoStack::RedoLabel() const {
    return undone_.empty() ? QString() : undone_.back()->label;
}

QString UndoStack::Undo() {
    if (done_.empty())
        return QString();
    QString why;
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

QString UndoStack::Redo() {
    if (undone_.empty())
        return QString();
    QString why;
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

void UndoStack::Clear() {
    changedAll_.clear();
    done_.clear();
    undone_.clear();
    pending_.reset();
    if (onChanged)
        onChanged();
}

QSet<QString> UndoStack::HeldFiles() const {
    QSet<QString> names;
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

bool UndoStack::apply(Step& step, bool forward, QString* why) {
    applying_ = true;
    changedAll_.clear();
    outOfStep_ = false;
    const int n = int(step.changes.size());
    int done = 0;
    for (; done < n; ++done) {
        Change& c = step.changes[size_t(forward ? done : n - 1 - done)];
        if (!applyChange(c, forward, why))
            break;
    }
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
