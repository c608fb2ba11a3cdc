#pragma once
// The ledger as the program keeps it in memory after reading XxkList.orr.
#include "DataStruc.h"

// Keeps only ledger entries (a file may hold records of other classes), makes sure the list
// has its attribute object and starts the logon count at 1. Returns the attribute object.
TGcAttOb* PrepareLedger(TGcList& list);
