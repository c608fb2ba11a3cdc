#pragma once
// The ledger as the program keeps it in memory after reading XxkList.orr.
#include "DataStruc.h"

#include <QByteArray>
#include <functional>

// Keeps only ledger entries (a file may hold records of other classes), makes sure the list
// has its attribute object and starts the logon count at 1. Returns the attribute object.
TGcAttOb* PrepareLedger(TGcList& list);

// Takes into ours, the ledger in memory, what another copy of the program (another user's, on
// a shared folder) wrote to the ledger file since this copy read base from it; disk is what
// the file holds now. Libraries listed there since are added at the top, in the file's order;
// libraries the file no longer lists are dropped when libraryExists says their library file
// is gone too (deleted or renamed there); the file's logon password is taken when this copy
// left its own as it was. What this copy changed stays, and so does its order. Names are
// compared byte for byte.
void MergeLedgerChanges(TGcList& ours, const TGcList& base, const TGcList& disk,
                        const std::function<bool(const QByteArray& name)>& libraryExists);
