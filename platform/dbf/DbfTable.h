#pragma once
// dBase III / Clipper tables (DBF), read and written in place, with the dataset
// operations of a data-aware table: a cursor over the records, an edit buffer, orders
// and ranges kept in memory.
//
// File layout, as every dBase reader expects it: a 32-byte header (version 0x03, date of
// the last change, record count, header and record length, all counts little-endian),
// one 32-byte descriptor per field, 0x0D, the records (a deletion flag " " or "*" and
// the fields side by side, no separators), and 0x1A after the last record.
// Field types written: C (text, Windows-1252, blank-padded), N and F (numbers as
// right-aligned text with the field's decimals), L (T/F, "?" or blank when empty) and
// D (YYYYMMDD). Other types of foreign files are read as their raw text and refused
// for writing. A field whose bytes are all blanks is empty: it reads as "" and as 0.
//
// Durability: Post writes the record, then (for a new record) the 0x1A marker and
// the header with the new count and date, each straight to the file with no buffer in
// the process. A process killed at any moment therefore leaves a table whose header
// counts only whole records, every one posted before. (Nothing is synced to the disk:
// that protects against the process dying, not against the machine losing power.)
// A file that holds fewer whole records than its header counts opens with its whole
// records; the next append writes over the broken tail and repairs the header.
//
// Sharing: any number of read-only instances may read a table while one instance
// writes it; First, Last and Refresh re-read the header, so a reader sees the records
// appended since. A table is open for writing in one instance at a time (an exclusive
// lock held while it is open); a second read-write open fails.
//
// Everything runs on the thread that owns the table; failures throw DbfError.
#include <functional>
#include <memory>
#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// The one exception of the engine; Message names the file and the cause.
class DbfError : public std::runtime_error {
public:
    explicit DbfError(const QString& message) : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

// One field of a table to create.
struct TDbfFieldDef {
    QString Name;     // letters, digits and "_"; stored upper-cased, cut to 10 characters
    char Type = 'C';  // 'C', 'N', 'F', 'L' or 'D'
    int Size = 0;     // C 1..254, N and F 1..20; L is always 1 and D always 8
    int Decimals = 0; // N and F: 0, or at most Size - 2
};

enum class TDbfState { Inactive, Browse, Edit, Insert };

class TDbfTable;

// A field of an open table. It reads and writes the table's current record: the edit
// buffer while the table is in Edit or Insert state, else the record under the cursor
// (an empty value when there is none). Owned by the table, valid until it closes.
class TDbfField {
public:
    const QString& Name() const { return FName; } // as stored: upper case, at most 10 characters
    char Type() const { return FType; }
    int Size() const { return FSize; }
    int Decimals() const { return FDecimals; }
    int Index() const { return FIndex; } // 0-based position in the record

    bool IsNull() const;
    // C: the text without trailing blanks; N, F: the number as stored, without blanks;
    // L: "T" or "F"; D: "YYYYMMDD"; "" when empty.
    QString AsString() const;
    // The bytes as stored in the current record (blank-padded, not decoded): two
    // values of one field are alike exactly when their bytes are. Valid until the
    // cursor moves.
    QByteArrayView Bytes() const;
    // N, F: the number (0 when empty); C: its text as a number ("," or "." as decimal
    // point; "" gives 0; other text is an error); L: 1 or 0. D is an error.
    double AsFloat() const;
    // AsFloat rounded to the nearest integer, halves to the even neighbour.
    int AsInteger() const;
    bool AsBoolean() const; // L only
    QDate AsDate() const;   // D only; an invalid date when empty

    // Setters need Edit or Insert state. A value that does not fit is an error and
    // leaves the buffer unchanged; only text of a C field is cut to the field's width.
    // N, F: text is parsed as a number ("," or "." as decimal point), "" empties the field.
    void SetAsString(const QString& value);
    void SetAsFloat(double value);
    void SetAsInteger(int value);
    void SetAsBoolean(bool value);      // L only
    void SetAsDate(const QDate& value); // D only; an invalid date empties the field
    void Clear();                       // the empty value (blanks)

private:
    friend class TDbfTable;
    TDbfField(TDbfTable* table, int index, const QString& name, char type, int size, int decimals, int offset)
        : FTable(table), FIndex(index), FName(name), FType(type), FSize(size), FDecimals(decimals),
          FOffset(offset) {}
    const char* data() const; // this field in the current record
    char* target() const;     // this field in the edit buffer; an error outside Edit and Insert
    void store(const char* bytes) const;
    QString textOf(const char* bytes) const;
    [[noreturn]] void fail(const QString& cause) const;
    void putNumber(double value) const;
    void putText(const QByteArray& text, bool mayCut) const;

    TDbfTable* FTable;
    int FIndex;
    QString FName;
    char FType;
    int FSize;
    int FDecimals;
    int FOffset; // within the record, after the deletion flag
};

// A table on one DBF file.
//
// The cursor visits the records that are not deleted, in physical order or in the
// current order, within the current range. Bof and Eof follow the data-aware dataset
// rules: First sets Bof, Last sets Eof; Next at the last record sets Eof and stays;
// Prior at the first sets Bof and stays; on an empty table (or range) both are set.
// Navigating, appending or refreshing while a record is edited posts it when it was
// changed and cancels it otherwise.
class TDbfTable : public QObject {
    Q_OBJECT
public:
    explicit TDbfTable(QObject* parent = nullptr);
    ~TDbfTable() override;

    // Writes a new, empty table (replacing any file of that name, atomically).
    static void Create(const QString& path, const QList<TDbfFieldDef>& fields);

    // Opens the file and moves to the first record. A file that is no DBF, or whose
    // header, descriptors or lengths do not agree, is refused and never written.
    void Open(const QString& path, bool readOnly = false);
    void Close(); // an edit in progress is cancelled
    bool Active() const { return FFd >= 0; }
    bool ReadOnly() const { return FReadOnly; }
    const QString& FileName() const { return FPath; }

    // Navigation. First and Last re-read the header first (see Refresh).
    void First();
    void Last();
    void Next();
    void Prior();
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    int RecordCount() const { return int(FView.size()); } // visible records (no deleted, range applied)
    int RecNo() const; // 1-based position of the current record in the view; 0 when none or inserting
    void SetRecNo(int recNo);
    // Re-reads the header and takes in the records appended by another instance.
    void Refresh();

    // Editing (not on a read-only table). Append starts a blank record that Post adds
    // at the end of the file; Edit starts changing the current record; Post writes the
    // edit buffer to the file; Cancel drops it. Delete marks the current record deleted
    // (it is skipped from then on); with no current record it does nothing, in Insert
    // state it cancels.
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    TDbfState State() const { return FState; }
    bool Modified() const { return FModified; }

    // Fields. A name is found without regard to case; a name longer than 10 characters
    // finds the field stored under its first 10.
    int FieldCount() const { return int(FFields.size()); }
    TDbfField* Field(int index) const;
    TDbfField* FindField(const QString& name) const;   // nullptr when absent
    TDbfField& FieldByName(const QString& name) const; // absent is an error
    // The text of a field (as AsString) of the record at view position recNo (1-based),
    // as stored in the file, without moving the cursor: random access for a grid.
    QString FieldText(int recNo, int fieldIndex) const;

    // Orders: a list of field names separated by ";" ("PROFIL;MESSWERT"); ties keep
    // the physical order; "" is the physical order. Texts compare byte by byte,
    // numbers by value, an empty number before every other. Changing the order cancels
    // the range and keeps the current record when it stays visible.
    void SetIndexFieldNames(const QString& fieldList);
    QString IndexFieldNames() const;
    // The named order "PRIMARY" is the table's first field, then its second; "" is
    // the physical order; any other name is an error.
    void SetIndexName(const QString& name);
    // A range on the leading fields of the current order: the records whose keys lie
    // between start and end, both included (texts compared over the field's whole
    // width, so a range "A" to "A" holds "A" but not "AB"). Moves to the first record.
    void SetRange(const QStringList& start, const QStringList& end);
    void SetRange(const QString& start, const QString& end) {
        SetRange(QStringList{start}, QStringList{end});
    }
    void CancelRange();
    bool RangeActive() const { return FRangeActive; }

    // Counters that hold the signals back during a pass; the last EnableControls
    // emits DataChanged and CursorChanged once when anything happened meanwhile.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisabled > 0; }

signals:
    // Records firstRecNo..lastRecNo (view positions) were added at the end of the view:
    // an append in physical order, or records another instance appended (Refresh).
    void RecordsAppended(int firstRecNo, int lastRecNo);
    // The record at recNo was rewritten and kept its position.
    void RecordChanged(int recNo);
    // Anything else: opened, closed, deleted, reordered, range changed.
    void DataChanged();
    // The cursor, Bof, Eof or the state changed.
    void CursorChanged();

private:
    friend class TDbfField;
    struct KeyPart {
        bool Null = false;
        double Num = 0;
        QByteArray Bytes;
    };
    using Key = std::vector<KeyPart>;

    [[noreturn]] void fail(const QString& cause) const;
    void readHeader();
    quint32 wholeRecords(quint32 headerCount, qint64 size) const;
    const char* physRecord(quint32 phys) const;
    void scan(quint32 from, quint32 to, const std::function<void(quint32, const char*)>& visit) const;
    Key makeKey(const char* record) const;
    KeyPart rangePart(int orderPos, const QString& text) const;
    bool inRange(const Key& key) const;
    static int compareParts(const KeyPart& a, const KeyPart& b, char type);
    bool keyLess(const Key& a, quint32 pa, const Key& b, quint32 pb) const;
    int insertIntoView(quint32 phys, const char* record);
    void eraseFromView(int pos);
    void rebuildView();
    bool refreshHeader();
    bool settle(int pos, int direction);
    void settleNear(int pos);
    void reposition(qint64 phys);
    void settleAtEnd(bool last);
    void goToEnd(bool last);
    qint64 currentPhys() const;
    void viewChanged(qint64 current);
    void clearCursor();
    void checkActive() const;
    void checkBrowse();
    void checkWritable() const;
    void writeHeader(qint64 count);
    void writeAt(qint64 offset, const char* data, qint64 length);
    void updateCache(quint32 phys, const char* record);
    void notify(void (TDbfTable::*signal)());
    void notifyAppended(int first, int last);
    void notifyChanged(int recNo);
    const char* activeBuffer() const;
    void setOrder(const std::vector<int>& fields);

    QString FPath;
    int FFd = -1;
    bool FReadOnly = false;
    unsigned char FVersion = 0x03;
    int FHeaderLength = 0;
    int FRecordLength = 0;
    quint32 FPhysCount = 0;    // whole records on disk that the header counts
    bool FTailTooLong = false; // bytes after the last record beyond the 0x1A marker
    unsigned char FDiskDate[3] = {0, 0, 0};
    std::vector<std::unique_ptr<TDbfField>> FFields;

    std::vector<quint32> FView; // physical record numbers (0-based) in visiting order
    std::vector<Key> FViewKeys; // their keys, while an order is set
    std::vector<int> FOrder;    // field indexes of the order
    bool FRangeActive = false;
    Key FRangeStart, FRangeEnd;

    int FPos = -1; // position in FView, -1 when there is no current record
    bool FBof = true, FEof = true;
    TDbfState FState = TDbfState::Inactive;
    bool FModified = false;
    qint64 FEditPhys = -1; // the record being edited; -1 while inserting
    QByteArray FCurrent;   // the record under the cursor
    QByteArray FEdit;      // the edit buffer
    QByteArray FBlank;     // an empty record

    mutable std::vector<char> FCache; // a run of whole records read from the file
    mutable qint64 FCacheFirst = 0;
    mutable qint64 FCacheCount = 0;

    int FDisabled = 0;
    bool FHeld = false;
};
