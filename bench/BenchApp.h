#pragma once
// What the benchmarks of the program's windows set up: the application and the record
// classes, and a ledger whose one entry is the open library.
#include "AppState.h"
#include "DataStruc.h"
#include "Gbk.h"

#include <QApplication>
#include <QDir>

// Windows show offscreen unless QT_QPA_PLATFORM names another platform; set before the
// application is made.
struct BenchPlatform {
    BenchPlatform() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};

class BenchApplication : private BenchPlatform, public QApplication {
public:
    BenchApplication(int& argc, char** argv) : QApplication(argc, argv) { RegisterDataClasses(); }
};

// Makes appPath the data folder, with a ledger of one entry, name, the open library (its
// records are left to the caller). Nothing is saved when its window closes.
inline void openBenchLedger(const QString& appPath, const QString& name) {
    app().AppPath = QDir::toNativeSeparators(appPath) + QDir::separator();
    app().GcList = std::make_unique<TGcList>();
    auto entry = std::make_unique<TGcOb>();
    entry->Mc = toGbk(name);
    app().CurGcOb = entry.get();
    app().GcList->AddOb(std::move(entry));
    app().SaveOnClose = false;
}

inline void closeBenchLedger() {
    app().CurCodeList.reset();
    app().CurGcOb = nullptr;
    app().GcList.reset();
}
