#pragma once
// The kinds of document a library keeps, in one table: for each kind its stored name, its
// file extension, its label for dialogs and its family, which gives its tree icon. Every
// place that decides by a document's kind asks here; a new kind is one row of the table and
// one value of TDocType.
//
// Names follow one rule: "Dt" and the extension with its first letter in upper case
// ("DtDocx" for ".docx"). A kind name this version does not know (a later version wrote it)
// is kept: the record loads as a document of the family Other, its file is found by that
// rule, and it is written back under the same name.
#include "DataStruc.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>

enum class DocFamily { Word, Excel, Presentation, Pdf, Text, Picture, Other };

struct DocKind {
    TDocType type;
    const char* name;      // stored enumeration name
    const char* extension; // with its dot, in lower case
    DocFamily family;
    const char* label; // for dialogs and filters; translated in the context "DocKinds"
};

// The kinds of document in the order dialogs list them; folders are no kind of document.
std::span<const DocKind> DocumentKinds();
// The row of kind; nullptr for a folder and for a kind kept from a later version.
const DocKind* FindDocKind(TDocType kind);
// Whether kind was read from a later version's file under a name this version does not know.
bool IsKeptDocKind(TDocType kind);
// The kind stored under name (ASCII case ignored), a kind kept for a name this version does
// not know, or nullopt for a name that cannot be a kind's.
std::optional<TDocType> DocKindNamed(QByteArrayView name);
// The name a kind is stored under.
QByteArray DocKindName(TDocType kind);

// The kind a file's extension gives, letter case ignored; nullopt when no row has it.
std::optional<TDocType> DocKindOfFile(const QString& fileName);
// A document's name from the file it is imported from: the file's name without its folder
// and without the extension of its kind, whatever the extension's length ("报告.docx" gives
// "报告"). A file of no kind keeps all of its name.
QString DocumentNameOfFile(const QString& path);

// The extension of a document of kind, with its dot; empty for a folder.
QString DocumentExtension(TDocType kind);
// A document's file in its library's document folder: <name>_<id><extension>.
QString DocumentFileName(const QString& name, qint32 id, TDocType kind);
DocFamily DocFamilyOf(TDocType kind);
// What a dialog calls a document of kind ("Word文档"); for a kept kind "其他文档".
QString DocKindLabel(TDocType kind);

// The open dialog's filter: every kind ("所有文档") first, then one entry per family.
QString ImportFilter();
// The save dialog's filter for a document of kind: "Word文档 (*.doc)".
QString ExportFilter(TDocType kind);
// The extension of a document of kind, as the name chosen in a save dialog must carry it:
// the chosen name is kept when it holds the extension anywhere (letter case ignored), and
// the extension is added otherwise ("年度" becomes "年度.doc", "a.doc.bak" stays).
QString WithDocumentExtension(const QString& chosen, TDocType kind);
