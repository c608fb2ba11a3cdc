// The widths the user gives the columns of the program's lists come back the next time the
// list opens, from the settings file of the program's own folder; with nothing kept each
// list has its own widths.
#include "CheckLibU.h"
#include "ColumnWidths.h"
#include "FsGcU.h"
#include "GcTzU.h"
#include "IniFile.h"
#include "RestoreU.h"
#include "ShellFixture.h"
#include "SysInfoU.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

struct List {
    const char* name;
    std::function<QDialog*()> open;
    std::function<QHeaderView*(QDialog&)> header;
    QList<std::pair<int, QString>> columns; // the columns kept, and their keys
};

QList<List> lists() {
    auto table = [](QDialog& d, const char* name) {
        return d.findChild<QTableWidget*>(QLatin1String(name))->horizontalHeader();
    };
    return {
        {"ledger",
         [] { return new TGcTzFrm; },
         [=](QDialog& d) { return table(d, "sgFileList"); },
         {{1, u"LedgerNameWidth"_qs}, {2, u"LedgerDateWidth"_qs}}},
        {"attached ledger",
         [] { return new TFsGcFrm; },
         [=](QDialog& d) { return table(d, "FsFileList"); },
         {{1, u"AttachedNameWidth"_qs}}},
        {"restore",
         [] {
             backup::Generation generation;
             generation.manifest.time = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
             return new TRestoreFrm(u"本库"_qs, {generation});
         },
         [=](QDialog& d) { return table(d, "sgBackups"); },
         {{0, u"RestoreTimeWidth"_qs},
          {1, u"RestoreDocumentsWidth"_qs},
          {2, u"RestoreSizeWidth"_qs}}},
        {"check report",
         [] { return new TCheckLibFrm; },
         [](QDialog& d) { return d.findChild<QTreeWidget*>(u"tvReport"_qs)->header(); },
         {{0, u"CheckPlaceWidth"_qs}}},
        {"system information",
         [] { return new TSysInfoFrm; },
         [=](QDialog& d) { return table(d, "sgInfo"); },
         {{0, u"SysInfoItemWidth"_qs}}},
    };
}

QList<int> widthsOf(const List& list) {
    std::unique_ptr<QDialog> dialog(list.open());
    QList<int> widths;
    for (const auto& [column, key] : list.columns)
        widths << list.header(*dialog)->sectionSize(column);
    return widths;
}

} // namespace

class tst_ColumnWidths : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> fx;

private slots:
    void init() {
        fx = std::make_unique<ShellFixture>();
        WriteLedger({{u"本库"_qs}, {u"附件"_qs}});
        app().GcList = ReadLedger();
        app().GcAttOb = app().GcList->GetAttOb();
    }
    void cleanup() { fx.reset(); }

    // Each list: its own widths while nothing is kept; widths the user sets are back the next
    // time, each under its key; a list only looked at writes nothing.
    void widthsComeBack() {
        for (const List& list : lists()) {
            const QString settings = settingsFile();
            QFile::remove(settings);
            const QList<int> defaults = widthsOf(list);
            QVERIFY2(!QFile::exists(settings), list.name);
            {
                std::unique_ptr<QDialog> dialog(list.open());
                QHeaderView* header = list.header(*dialog);
                for (int i = 0; i < list.columns.size(); ++i)
                    header->resizeSection(list.columns[i].first, defaults[i] + 23 + i);
            }
            QList<int> wanted;
            for (int i = 0; i < list.columns.size(); ++i) {
                wanted << defaults[i] + 23 + i;
                QCOMPARE(IniReadInt(settings, u"Layout"_qs, list.columns[i].second, 0), wanted[i]);
            }
            QCOMPARE(widthsOf(list), wanted);

            // One column sized by the user: only its key is written, the others follow the
            // list.
            QFile::remove(settings);
            {
                std::unique_ptr<QDialog> dialog(list.open());
                list.header(*dialog)->resizeSection(list.columns.last().first,
                                                    defaults.last() + 41);
            }
            QList<int> oneChanged = defaults;
            oneChanged.last() += 41;
            QCOMPARE(widthsOf(list), oneChanged);
            if (list.columns.size() > 1)
                QCOMPARE(IniReadString(settings, u"Layout"_qs, list.columns.first().second),
                         std::nullopt);
        }
    }

    // A change is written once the drag has rested, before the list goes; not at each step.
    void aChangeIsWrittenOnceItRests() {
        QTableWidget grid(1, 3);
        auto* widths = new ColumnWidths(grid.horizontalHeader(), settingsFile(), {{1, "Key"}});
        for (int w = 101; w <= 140; ++w)
            grid.horizontalHeader()->resizeSection(1, w);
        QVERIFY(!QFile::exists(settingsFile()));
        QTRY_COMPARE(IniReadInt(settingsFile(), u"Layout"_qs, u"Key"_qs, 0), 140);
        // The program's own widths are not the user's.
        widths->ByProgram([&] { grid.horizontalHeader()->resizeSection(1, 200); });
        QTest::qWait(ColumnWidths::kRestMs * 2);
        QCOMPARE(IniReadInt(settingsFile(), u"Layout"_qs, u"Key"_qs, 0), 140);
    }

    // A kept width out of reason, or no number, leaves the list's own.
    void unreasonableWidthsAreLeftOut() {
        for (const char* stored : {"0", "-5", "39", "2001", "99999", "wide"}) {
            IniWriteValues(settingsFile(), u"Layout"_qs, {{u"Key"_qs, QLatin1String(stored)}});
            QTableWidget grid(1, 3);
            grid.setColumnWidth(1, 123);
            ColumnWidths widths(grid.horizontalHeader(), settingsFile(), {{1, "Key"}});
            QVERIFY2(grid.columnWidth(1) == 123, stored);
        }
    }
};

QTEST_MAIN(tst_ColumnWidths)
#include "tst_ColumnWidths.moc"
