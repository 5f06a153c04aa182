// The folders of src/ are floors: a folder includes only its own and the ones
// below it, every include names its folder, and no two files need each other.
#include "test_env.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

// What each folder may include; a folder not named here is unknown.
const QMap<QString, QStringList>& allowed()
{
    // What the gui folders may include. "cli" is left out on purpose of the rule: only main.cpp
    // and cli itself may include it.
    static const QStringList all{"core", "json",    "settings", "locale", "invoice",     "einvoice", "pdf",
                                 "page", "reports", "delivery", "startup", "gui",   "gui/widgets", "gui/tabs"};
    // Has no einvoice, reports or delivery, so startup cannot include them; cli adds them for
    // itself below.
    static const QStringList below_gui{"core", "json", "settings", "locale", "invoice", "pdf", "page", "startup"};
    // Keys are folders relative to the root, and "" stands for files directly in it. Rights are
    // not inherited: each row must list every folder it may include, its own among them. A new
    // folder needs its own row and a place in the rows of those that include it. The three gui
    // folders may include each other freely, so among them only the loop search sets a limit.
    static const QMap<QString, QStringList> table{
        {"", all + QStringList{"cli"}}, // main.cpp
        {"core", {"core"}},
        {"json", {"core", "json"}},
        {"settings", {"core", "json", "settings"}},
        {"locale", {"core", "json", "locale"}},
        {"invoice", {"core", "json", "settings", "locale", "invoice"}},
        {"einvoice", {"core", "json", "settings", "locale", "invoice", "pdf", "einvoice"}},
        {"pdf", {"core", "pdf"}},
        {"page", {"core", "json", "settings", "locale", "invoice", "pdf", "page"}},
        // The period's report, on the floor of the page and the e-invoice.
        {"reports", {"core", "json", "settings", "locale", "invoice", "pdf", "reports"}},
        // What leaves the program: a document's files (its page, its e-invoice), its e-mail, the bookkeeper's folder.
        {"delivery", {"core", "json", "settings", "locale", "invoice", "einvoice", "pdf", "page", "reports", "delivery"}},
        {"startup", below_gui},
        {"cli", below_gui + QStringList{"einvoice", "reports", "delivery", "cli"}}, // the commands run without a window
        {"gui", all},
        {"gui/widgets", all},
        {"gui/tabs", all},
    };
    return table;
}

QString folder_of(const QString& path)
{
    // "gui/tabs/tab.cpp" gives "gui/tabs", and "main.cpp" gives the empty string, which is a key
    // of `allowed()` for a source file but a fault for an include.
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QString() : path.left(slash);
}

// A header, its source file and its private header (x_p.h) are one unit: "invoice/invoice".
QString unit_of(const QString& path)
{
    // For "pdf/pdf_layout_p.h" the cut at the last dot leaves "pdf/pdf_layout_p", and dropping two
    // more characters gives "pdf/pdf_layout", the same unit as its .h and .cpp.
    const int dot = path.lastIndexOf('.');
    QString unit = dot < 0 ? path : path.left(dot);
    if (path.endsWith("_p.h"))
        unit.chop(2);
    return unit;
}

// Units that include each other through a chain, each loop once, as "a -> b -> a".
QStringList loops(const QMap<QString, QSet<QString>>& graph)
{
    // Tarjan's strongly connected components; a component of two or more is a loop.
    QMap<QString, int> index, low;
    // Units visited but not yet assigned to a component. `on_stack` holds the same names for quick
    // lookup, so the two must change together.
    QStringList stack;
    QSet<QString> on_stack;
    QStringList found;
    int next = 0;
    // A `std::function` because the lambda calls itself by name.
    std::function<void(const QString&)> visit = [&](const QString& v) {
        // `index` is the order of the first visit, and `low` is the smallest index found to be
        // reachable among the units still on the stack. It starts as the unit's own index.
        index[v] = low[v] = next++;
        stack << v;
        on_stack << v;
        // `value()` gives an empty set for a unit that is included but includes nothing, so such a
        // unit simply closes as a component of one.
        for (const QString& w : graph.value(v)) {
            if (!index.contains(w)) {
                visit(w);
                low[v] = qMin(low[v], low[w]);
            } else if (on_stack.contains(w)) {
                // The included unit is still open, so a loop leads back to it. With a -> b -> a, a
                // gets index 0 and b gets 1; b then sees a and lowers its `low` to 0, so b stays
                // on the stack until a takes both off. A unit already off the stack belongs to a
                // finished component and must not lower anything.
                low[v] = qMin(low[v], index[w]);
            }
        }
        if (low[v] != index[v])
            return;
        QStringList component;
        QString w;
        do {
            w = stack.takeLast();
            on_stack.remove(w);
            component << w;
        } while (w != v);
        // A component of one is a unit without a loop, since `floor_faults()` adds no edge from a
        // unit to itself. Sorting makes the text independent of where the search began; it lists
        // the members, not the direction: a -> c -> b -> a reads "a <-> b <-> c".
        if (component.size() > 1) {
            component.sort();
            found << component.join(" <-> ");
        }
    };
    // One start reaches only what it includes, so each unit not yet seen gets a start of its own.
    for (auto it = graph.begin(); it != graph.end(); ++it) {
        if (!index.contains(it.key()))
            visit(it.key());
    }
    found.sort();
    return found;
}

// Every fault of the tree under `root`, one line each, sorted.
QStringList floor_faults(const QString& root)
{
    // Matches quoted includes only; those in angle brackets are not checked. The anchor at the
    // start of the line leaves out an include behind `//`.
    static const QRegularExpression include("^\\s*#\\s*include\\s*\"([^\"]+)\"");
    QStringList faults;
    QMap<QString, QSet<QString>> graph;
    QDirIterator files(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = QDir(root).relativeFilePath(files.next());
        const QString folder = folder_of(path);
        // The file's includes are skipped too: without a row in the table there is nothing to
        // check them against, and they do not enter the graph.
        if (!allowed().contains(folder)) {
            faults << path + ": stands in no known folder";
            continue;
        }
        QFile file(root + '/' + path);
        if (!file.open(QIODevice::ReadOnly)) {
            faults << path + ": cannot be read";
            continue;
        }
        int line_number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            // Counted before the match, so lines without an include count as well and the first
            // line is 1.
            ++line_number;
            const QRegularExpressionMatch match = include.match(line);
            if (!match.hasMatch())
                continue;
            const QString target = match.captured(1);
            const QString where = QStringLiteral("%1:%2: ").arg(path).arg(line_number);
            const QString target_folder = folder_of(target);
            // At most one fault per include, and the order matters: "" is a known key, so an
            // include without a folder would pass the second check if this one did not come first.
            if (target_folder.isEmpty())
                faults << where + target + " names no folder";
            else if (!allowed().contains(target_folder))
                faults << where + target + " is in no known folder";
            else if (!allowed()[folder].contains(target_folder))
                faults << where + (folder.isEmpty() ? "main" : folder) + " includes the higher " + target_folder;
            // Recorded even when the include was a fault above, so a forbidden include can also
            // show up in a loop. A source file including its own header adds nothing.
            if (unit_of(target) != unit_of(path))
                graph[unit_of(path)] << unit_of(target);
        }
    }
    for (const QString& loop : loops(graph))
        faults << "loop: " + loop;
    faults.sort();
    return faults;
}

} // namespace

// The first test holds the real sources to the rules; the other runs the same `floor_faults()` on
// small made-up trees, to show that it does find faults and does not report good trees.
class TestFloors : public QObject {
    Q_OBJECT
private slots:
    void sources_keep_their_floors();
    void faults_found_data();
    void faults_found();
};

void TestFloors::sources_keep_their_floors()
{
    const QString src = QStringLiteral(TILLORY_SOURCE_DIR);
    // In a wrong or empty directory the walk would find no files and hence no faults, and the
    // comparison below would pass without having checked anything.
    QVERIFY(QFileInfo::exists(src + "/main.cpp"));
    // Compared as text, so that a failure shows each fault.
    QCOMPARE(floor_faults(src).join('\n'), QString());
}

void TestFloors::faults_found_data()
{
    // A small tree: file path -> its text.
    QTest::addColumn<QStringList>("files");
    // Must be listed in sorted order, as `floor_faults()` returns them.
    QTest::addColumn<QStringList>("faults");
    const QString core_h = "core/decimal.h=#pragma once\n";
    QTest::newRow("a floor includes its own and lower ones")
        << QStringList{core_h, "json/json_io.h=#include \"core/decimal.h\"\n#include <QString>\n",
                       "gui/tabs/tab.cpp=#include \"json/json_io.h\"\n#include \"gui/widgets/box.h\"\n",
                       "gui/widgets/box.h=#pragma once\n"}
        << QStringList{};
    QTest::newRow("pdf includes the invoice")
        << QStringList{"invoice/invoice.h=#pragma once\n", "pdf/pdf_layout.cpp=\n#include \"invoice/invoice.h\"\n"}
        << QStringList{"pdf/pdf_layout.cpp:2: pdf includes the higher invoice"};
    QTest::newRow("core includes a widget")
        << QStringList{core_h, "core/paths.cpp=#include \"core/decimal.h\"\n#include \"gui/widgets/box.h\"\n"}
        << QStringList{"core/paths.cpp:2: core includes the higher gui/widgets"};
    QTest::newRow("startup includes the gui")
        << QStringList{"startup/services.cpp=#include \"gui/invoice_app.h\"\n"}
        << QStringList{"startup/services.cpp:1: startup includes the higher gui"};
    QTest::newRow("the command line includes the gui")
        << QStringList{"cli/pdf_command.cpp=#include \"startup/services.h\"\n#include \"gui/widgets/box.h\"\n"}
        << QStringList{"cli/pdf_command.cpp:2: cli includes the higher gui/widgets"};
    QTest::newRow("an include names no folder")
        << QStringList{core_h, "core/paths.cpp=#include \"decimal.h\"\n"}
        << QStringList{"core/paths.cpp:1: decimal.h names no folder"};
    QTest::newRow("an include names an unknown folder")
        << QStringList{"core/paths.cpp=#include \"tabs/clients_tab.h\"\n"}
        << QStringList{"core/paths.cpp:1: tabs/clients_tab.h is in no known folder"};
    QTest::newRow("a file outside the floors")
        << QStringList{"tabs/clients_tab.cpp=\n"} << QStringList{"tabs/clients_tab.cpp: stands in no known folder"};
    // The headers do not include each other; the loop exists only because a header and its source
    // count as one unit.
    QTest::newRow("two units need each other")
        << QStringList{"settings/config.h=#pragma once\n", "settings/config.cpp=#include \"settings/files.h\"\n",
                       "settings/files.h=#pragma once\n", "settings/files.cpp=#include \"settings/config.h\"\n"}
        << QStringList{"loop: settings/config <-> settings/files"};
    QTest::newRow("a private header belongs to its unit")
        << QStringList{"pdf/pdf_layout.h=#pragma once\n", "pdf/pdf_layout_p.h=#include \"pdf/pdf_layout.h\"\n",
                       "pdf/pdf_layout.cpp=#include \"pdf/pdf_layout_p.h\"\n",
                       "pdf/pdf_table.cpp=#include \"pdf/pdf_layout_p.h\"\n"}
        << QStringList{};
    // No single include here breaks the table, so only the loop search can find this.
    QTest::newRow("a loop through three units, within the gui")
        << QStringList{"gui/app.cpp=#include \"gui/tabs/tab.h\"\n", "gui/tabs/tab.cpp=#include \"gui/tabs/dialog.h\"\n",
                       "gui/tabs/dialog.cpp=#include \"gui/app.h\"\n"}
        << QStringList{"loop: gui/app <-> gui/tabs/dialog <-> gui/tabs/tab"};
}

void TestFloors::faults_found()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, faults);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const QString& file : files) {
        // Splits at the first equals sign, so the text may contain more of them but the path may
        // not.
        const int equals = file.indexOf('=');
        const QString path = root.path() + '/' + file.left(equals);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        write_bytes(path, file.mid(equals + 1).toUtf8());
    }
    QCOMPARE(floor_faults(root.path()).join('\n'), faults.join('\n'));
}

TILLORY_TEST_MAIN(TestFloors)
#include "tst_floors.moc"
