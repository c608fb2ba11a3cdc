#include "LibraryWindowOps.h"

#include "AppState.h"
#include "Gbk.h"
#include "ObjectStream.h"
#include "StoredFile.h"
#include "TxtTreeU.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>

bool CloseLibraryWindow() {
    TTxtFrm* frm = app().TxtFrm;
    if (!frm)
        return true;
    // Closing the MDI child closes the window inside it first, and stays when that refuses.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frm->parentWidget()))
        return sub->close();
    return frm->close();
}

void DestroyLibraryWindow() {
    TTxtFrm* frm = app().TxtFrm;
    app().TxtFrm = nullptr;
    if (!frm)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(frm->parentWidget()))
        delete sub;
    else
        delete frm;
}

namespace {

// The records of list as the object stream writes them, header texts included.
QByteArray recordsStream(const tcxlist& list) {
    ObjectWriter writer;
    writer.WriteBody(list);
    return list.HeadPassword + '\0' + list.HeadText + '\0' + writer.buffer();
}

} // namespace

bool OpenLibraryUnsaved() {
    const AppState& s = app();
    if (!s.TxtFrm || !s.CurCodeList || !s.CurGcOb)
        return false;
    // The library file is what leaving without saving goes back to. It is read as it stands,
    // without asking for its password: only its records are compared.
    QFile file(libraryFile(fromGbk(s.CurGcOb->Mc)));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStreamSize)
        return true;
    const QByteArray bytes = file.readAll();
    QByteArray stream;
    if (!inflateContainer(bytes, stream))
        stream = bytes; // an uncompressed stream, as older files may be
    TCodeList saved;
    try {
        ObjectReader reader(stream);
        saved.HeadPassword = reader.ReadHeaderPassword();
        StreamHeader header;
        reader.ReadHeaderRest(header);
        saved.HeadText = header.text;
        reader.ReadBody(saved);
    } catch (const std::exception&) {
        return true;
    }
    // Opening gives a library without an ID counter a new one; that alone is no change.
    const auto* counter = dynamic_cast<const TAttOb*>(s.CurCodeList->AttOb.get());
    if (!saved.AttOb && counter && counter->ID <= 1 && counter->PassWord.isEmpty()) {
        auto fresh = std::make_unique<TAttOb>();
        fresh->ID = counter->ID;
        saved.AttOb = std::move(fresh);
    }
    return recordsStream(saved) != recordsStream(*s.CurCodeList);
}
