#pragma once
// The records of a library (a tree of folders and documents) and of the ledger of libraries.
#include "ObjectList.h"

// A node's kind: a folder or a kind of document. Stored by name; the names, extensions and
// labels of the document kinds are in DocKinds.h, one row per value. A kind read from a later
// version's file takes a value past these (see DocKinds.h).
enum class TDocType : qint32 {
    DtFolder = 0,
    DtDoc = 1, // Word 97-2003
    DtXls = 2, // Excel 97-2003
    DtDocx = 3,
    DtXlsx = 4,
    DtPpt = 5,
    DtPptx = 6,
    DtPdf = 7,
    DtWps = 8,  // WPS Office: text
    DtEt = 9,   // WPS Office: spreadsheet
    DtDps = 10, // WPS Office: presentation
    DtOdt = 11,
    DtOds = 12,
    DtOdp = 13,
    DtTxt = 14,
    DtJpg = 15, // pictures: their text is recognised for the search
    DtJpeg = 16,
    DtPng = 17,
    DtTif = 18,
    DtTiff = 19,
    DtBmp = 20,
};
const EnumInfo& enumInfo(TDocType*); // DocKinds.cpp

// One node of a library tree: a folder or a document.
class TCodeOb : public TCxOb {
public:
    static const ClassInfo& staticClass();
    const ClassInfo& classInfo() const override { return staticClass(); }
    // The child list of ob, or nullptr when ob is nullptr or has none.
    static tcxlist* GetChildList(const TCodeOb* ob) { return ob ? ob->ChildList.get() : nullptr; }
    tcxlist* GetChildList() const { return ChildList.get(); }

    qint32 ID = 0;
    qint32 NodeID = 0;
    TDocType NodeStyle = TDocType::DtFolder;
    std::unique_ptr<tcxlist> ChildList;
    QByteArray Text;
    bool IsExpand = false;
};

// Attribute object of a library's top-level list: the ID counter.
class TAttOb : public TCxOb {
public:
    static const ClassInfo& staticClass();
    const ClassInfo& classInfo() const override { return staticClass(); }

    qint32 ID = 0;
    QByteArray PassWord;
};

// One entry of the ledger.
class TGcOb : public TCxOb {
public:
    static const ClassInfo& staticClass();
    const ClassInfo& classInfo() const override { return staticClass(); }

    double CreDate = 0; // days since 1899-12-30, the fraction is the time of day
    qint32 Id = 0;
};

// Attribute object of the ledger: the logon password and the current logon try.
class TGcAttOb : public TCxOb {
public:
    static const ClassInfo& staticClass();
    const ClassInfo& classInfo() const override { return staticClass(); }

    qint32 Count = 0;
    QByteArray PassWord;
};

// A library's records. Child lists of folders are plain tcxlists; the static accessors
// work on either.
class TCodeList : public tcxlist {
public:
    static TCodeOb* GetObject(const tcxlist* list, int index);
    static TAttOb* GetAttOb(const tcxlist* list);
    TCodeOb* GetObject(int index) const { return GetObject(this, index); }
    TAttOb* GetAttOb() const { return GetAttOb(this); }
    // The ID counter; both attach a TAttOb with ID 1 when the list has none.
    qint32 GetMaxId();
    qint32 IncMaxId();
};

class TGcList : public tcxlist {
public:
    static TGcOb* GetObject(const tcxlist* list, int index);
    TGcOb* GetObject(int index) const { return GetObject(this, index); }
    TGcAttOb* GetAttOb() const;
};

// Registers the four record classes (and so TCxOb); safe to call more than once.
void RegisterDataClasses();
