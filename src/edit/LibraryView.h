#pragma once
// What shows a library while it changes (the window's tree): told of every record that leaves
// or arrives, is renamed, and of every child list a folder gets or loses, so that it follows
// the records without a walk over the library.
#include "RecordPath.h"

class LibraryView {
public:
    virtual ~LibraryView() = default;
    // The record at `at` is about to leave its list (it is still there).
    virtual void leaving(const RecordPath& at) = 0;
    // record now stands at `at`, with everything below it.
    virtual void arrived(const RecordPath& at, TCxOb* record) = 0;
    // The record at `at` now carries another name.
    virtual void renamed(const RecordPath& at, const TCxOb* record) = 0;
    // The folder at `owner` got a child list (list) or lost its empty one (nullptr).
    virtual void listChanged(const RecordPath& owner, tcxlist* list) = 0;
};
