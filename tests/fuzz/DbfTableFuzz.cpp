// DBF tables of any origin: a table that opens reads every record without error, and
// a record appended to it reads back, with every record before it unchanged.
#include "platform/dbf/DbfTable.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace {

// Path of the one scratch file that every run overwrites. It is set once, inside a temporary
// folder that lives as long as the process.
QString g_path;

// Every field of every visible record, read both through the cursor and at random.
std::vector<QStringList> ReadAll(TDbfTable& table) {
    // One QStringList of AsString texts per record, in cursor order. The typed getters below are
    // called only so that each one runs on every field of its type, and their results are dropped;
    // a fault in any of them stops the run with this input.
    std::vector<QStringList> records;
    for (table.First(); !table.Eof(); table.Next()) {
        QStringList fields;
        for (int i = 0; i < table.FieldCount(); ++i) {
            TDbfField* f = table.Field(i);
            fields << f->AsString();
            f->IsNull();
            if (f->Type() == 'D') f->AsDate();
            if (f->Type() == 'L') f->AsBoolean();
            if (f->Type() == 'N' || f->Type() == 'F') f->AsFloat();
        }
        records.push_back(fields);
        // A cursor whose Next never reaches Eof would loop forever. After 100000 records the run
        // fails instead of hanging.
        if (records.size() > 100000) fuzz::Fail("the cursor does not reach the end");
    }
    fuzz::Check(int(records.size()) == table.RecordCount(), "the cursor visits every record");
    // Record numbers here start at 1, so record r is compared with records[r - 1], the r-th one
    // the cursor visited.
    for (int r = 1; r <= table.RecordCount(); ++r)
        for (int i = 0; i < table.FieldCount(); ++i)
            fuzz::Check(table.FieldText(r, i) == records[std::size_t(r - 1)][i],
                        "random access reads the same text");
    return records;
}

// The types the append step gives a value. A table with a field of any other type may refuse the
// appended record.
bool Writable(char type) {
    return type == 'C' || type == 'N' || type == 'F' || type == 'L' || type == 'D';
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartApplication(false);
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("fuzz.dbf"));
    return 0;
}

// Runs in three steps. The input is opened with true and its records are kept. It is then opened
// with false and one record is appended. Finally it is opened with true again and compared against
// the kept records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile f(g_path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fuzz::Fail("the fuzz file cannot be written");
        f.write(fuzz::Bytes(data, size));
    }
    std::vector<QStringList> before;
    // Stays true only if every field has a type Writable accepts; it decides whether a refused
    // append breaks a rule.
    bool writable = true;
    {
        // Each table lives in its own block, so it is gone before the next one opens the same
        // file.
        TDbfTable table;
        try {
            table.Open(g_path, true);
        } catch (const DbfError&) {
            return 0; // refused: fine, as long as nothing broke
        }
        before = ReadAll(table);
        for (int i = 0; i < table.FieldCount(); ++i)
            writable = writable && Writable(table.Field(i)->Type());
    }

    // The append a recorder makes: a value in every field that can hold one.
    std::vector<QString> expected;
    {
        TDbfTable table;
        try {
            // Any file the first open accepted must open this way too; otherwise the run fails
            // with the error's message.
            table.Open(g_path, false);
        } catch (const DbfError& e) {
            fuzz::Fail("a table that opens to read opens to write", e.Message);
        }
        try {
            table.Append();
            for (int i = 0; i < table.FieldCount(); ++i) {
                TDbfField* f = table.Field(i);
                // Each setter has its own try. A field that refuses its value keeps what it held,
                // and expected takes that text from AsString rather than from the value given.
                try {
                    switch (f->Type()) {
                    case 'C':
                        // A non-ASCII letter makes the text pass through character conversion. A
                        // narrow field may cut it, and AsString below records whatever was kept.
                        f->SetAsString(QStringLiteral("Z\u00e4"));
                        break;
                    case 'N':
                    case 'F':
                        f->SetAsInteger(1);
                        break;
                    case 'L':
                        f->SetAsBoolean(true);
                        break;
                    case 'D':
                        f->SetAsDate(QDate(2024, 2, 29));
                        break;
                    default:
                        break;
                    }
                } catch (const DbfError&) {
                }
                expected.push_back(f->AsString());
            }
            table.Post();
        } catch (const DbfError& e) {
            // Only a table with a field of a foreign type may refuse the record.
            fuzz::Check(!writable, "a record appends to a table of writable fields", e.Message);
            return 0;
        }
    }

    TDbfTable table;
    try {
        table.Open(g_path, true);
    } catch (const DbfError& e) {
        fuzz::Fail("a table opens again after an append", e.Message);
    }
    const std::vector<QStringList> after = ReadAll(table);
    // Checked before after.back() is used, so the last record is the appended one and is known to
    // exist.
    fuzz::Check(after.size() == before.size() + 1, "an append adds one record");
    for (std::size_t r = 0; r < before.size(); ++r)
        fuzz::Check(after[r] == before[r], "an append leaves the records before it unchanged",
                    before[r].join(u'|') + QStringLiteral(" became ") + after[r].join(u'|'));
    const QStringList& last = after.back();
    for (int i = 0; i < last.size(); ++i)
        fuzz::Check(last[i] == expected[std::size_t(i)], "an appended record reads back",
                    last[i] + QStringLiteral(" instead of ") + expected[std::size_t(i)]);
    return 0;
}
