/*
 * Reads and writes dBase-style table files straight through a POSIX file descriptor, one record at
 * a time, with a cursor and Qt signals for the views that show it. TDbfField objects hold each
 * column's type, width and offset, and read from the table's active buffer: the current record, or
 * the edit buffer while editing. The table keeps a view, a vector of physical record numbers that
 * leaves out deleted records. The view is sorted by the order fields, with their keys kept
 * alongside, and filtered by a range, and the cursor FPos indexes into it. Navigation first takes
 * in records that other instances appended, and drops records found deleted on the way. Edit or
 * Append fill FEdit, Post writes the record and then the header, and signals raised while controls
 * are disabled are held and flushed as one DataChanged plus CursorChanged.
 */
#include "platform/dbf/DbfTable.h"

#include "platform/Codec.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixed file header and each field descriptor both take 32 bytes.
constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
// Header, one descriptor and the terminator byte: 65 bytes, the least header length that can
// describe a field.
constexpr int kMinHeaderLength = kHeaderSize + kDescriptorSize + 1;
// The terminator ends the descriptor list; the end marker follows the last record in the file.
constexpr char kTerminator = 0x0D;
constexpr char kEndMarker = 0x1A;
// A navigation read loads the whole aligned chunk around the record asked for; with a record
// length of 100 that is 655 records.
constexpr qint64 kCacheBytes = 64 * 1024;  // records read at once while navigating
constexpr qint64 kScanBytes = 1024 * 1024; // records read at once while scanning the file
// The widest numeric field Create accepts.
constexpr int kMaxNumberWidth = 20;
// The view numbers its records with an int (RecordCount, RecNo).
constexpr qint64 kMaxRecords = std::numeric_limits<int>::max();

// Little-endian: bytes 0x41 0x01 give 0x0141 = 321. The cast to unsigned keeps high bytes from
// sign-extending.
quint16 get16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | (u[1] << 8));
}
quint32 get32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}
// Little-endian writes, the inverse of get16 and get32.
void put16(char* p, quint16 v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}
void put32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// First bytes of the dBase, Clipper and FoxPro families.
bool knownVersion(unsigned char v) {
    static constexpr unsigned char known[] = {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43,
                                              0x63, 0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
    return std::find(std::begin(known), std::end(known), v) != std::end(known);
}

bool isNumeric(char type) {
    return type == 'N' || type == 'F';
}
// Some writers pad with NUL instead of blanks.
bool isBlank(char c) {
    return c == ' ' || c == '\0';
}

// Narrows [b, e) past blanks and NULs at both ends; a field of only blanks leaves b == e.
void trim(const char*& b, const char*& e) {
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
}

// The number stored in a numeric field; false when the field is empty. Text that is no
// number (some writers put "*" into overflowing fields) reads as 0.
bool readNumber(const char* p, int width, double& out) {
    // Example: "  -12.50" in width 8 trims to "-12.50" and gives -12.5. "****" fails in
    // from_chars, leaving 0 and still returning true. from_chars stops at the first character that
    // is no number, so "12ab" reads as 12.
    const char* b = p;
    const char* e = p + width;
    trim(b, e);
    out = 0;
    if (b == e) return false;
    // from_chars takes no leading '+', so it is skipped here.
    if (*b == '+') ++b;
    double v = 0;
    const auto r = std::from_chars(b, e, v);
    if (r.ec == std::errc() && std::isfinite(v)) out = v;
    return true;
}

// A number typed or given as text: "," or "." as decimal point, nothing else around it.
bool parseNumber(const QString& text, double& out) {
    // Example: " 1,5 " becomes "1.5" and gives 1.5. The whole text must be used, so "1.5x" or
    // "1,000.5" (which becomes "1.000.5") fail.
    QByteArray t = text.trimmed().toLatin1();
    t.replace(',', '.');
    if (t.startsWith('+')) t.remove(0, 1);
    if (t.isEmpty()) return false;
    const auto r = std::from_chars(t.constData(), t.constData() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.constData() + t.size() && std::isfinite(out);
}

// `value` right-aligned in `width` characters with `decimals` decimals; false when it
// needs more room (or is no finite number).
bool formatNumber(double value, int width, int decimals, char* out) {
    // Example: 3.14159 with width 6 and 2 decimals gives "3.14", padded to "  3.14". 123456 with
    // width 5 and no decimals needs 6 characters and fails.
    if (!std::isfinite(value)) return false;
    char buf[1024]; // the longest fixed-point double has 309 digits before the point
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return false;
    int len = int(r.ptr - buf);
    // A negative value that rounds to zero is written as zero.
    if (buf[0] == '-' && std::all_of(buf + 1, buf + len, [](char c) { return c == '0' || c == '.'; })) {
        std::memmove(buf, buf + 1, size_t(len - 1));
        --len;
    }
    if (len > width) return false;
    std::memset(out, ' ', size_t(width - len));
    std::memcpy(out + (width - len), buf, size_t(len));
    return true;
}

// Reads errno as it stands, so it must be called before any other system call can change it.
QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// pread may return less than asked, so it loops and retries after a signal. The result is the
// bytes read: short at end of file, -1 on error.
qint64 readAt(int fd, qint64 offset, char* buf, qint64 length) {
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, buf + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += n;
    }
    return done;
}

// Throws DbfError, with the path in native form as a prefix when there is one.
[[noreturn]] void failFor(const QString& path, const QString& cause) {
    if (path.isEmpty()) throw DbfError(cause);
    throw DbfError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), cause));
}

// Example: 'N', 10, 2 gives "N 10.2"; 'C', 30 gives "C 30".
QString describe(char type, int size, int decimals) {
    if (isNumeric(type)) return QStringLiteral("%1 %2.%3").arg(QChar(type)).arg(size).arg(decimals);
    return QStringLiteral("%1 %2").arg(QChar(type)).arg(size);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Fields

const char* TDbfField::data() const {
    // The + 1 skips the deletion flag byte that starts every record.
    return FTable->activeBuffer() + 1 + FOffset;
}

// Writes go only to the edit buffer, and only while editing or inserting; fail throws otherwise.
char* TDbfField::target() const {
    if (FTable->FState != TDbfState::Edit && FTable->FState != TDbfState::Insert)
        fail(QStringLiteral("the table is not in edit or insert state"));
    return FTable->FEdit.data() + 1 + FOffset;
}

// Copies exactly FSize bytes, so the caller's buffer must hold that many. FModified tells
// checkBrowse to post rather than cancel.
void TDbfField::store(const char* bytes) const {
    std::memcpy(target(), bytes, size_t(FSize));
    FTable->FModified = true;
}

void TDbfField::fail(const QString& cause) const {
    FTable->fail(QStringLiteral("field %1: %2").arg(FName, cause));
}

bool TDbfField::IsNull() const {
    const char* p = data();
    // A logical '?' means unknown and counts as null, like an all-blank field.
    if (FType == 'L' && *p == '?') return true;
    return std::all_of(p, p + FSize, isBlank);
}

// Also used by FieldText on records other than the current one. Character fields keep leading
// blanks and lose trailing ones; logicals map to "T", "F" or empty; other types are trimmed at
// both ends.
QString TDbfField::textOf(const char* p) const {
    const char* b = p;
    const char* e = p + FSize;
    switch (FType) {
    case 'C':
        while (e > b && isBlank(e[-1]))
            --e;
        return FromWin1252(QByteArray(b, e - b));
    case 'L':
        switch (*p) {
        case 'T':
        case 't':
        case 'Y':
        case 'y':
            return QStringLiteral("T");
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return QStringLiteral("F");
        default:
            return QString();
        }
    default:
        trim(b, e);
        return FromWin1252(QByteArray(b, e - b));
    }
}

QString TDbfField::AsString() const {
    return textOf(data());
}

QByteArrayView TDbfField::Bytes() const {
    return QByteArrayView(data(), FSize);
}

// Character fields parse their text (empty is 0); logicals give 1 or 0; dates fail; numeric and
// other types read the stored digits, where blank gives 0.
double TDbfField::AsFloat() const {
    switch (FType) {
    case 'C': {
        const QString text = AsString().trimmed();
        double v = 0;
        if (text.isEmpty()) return 0;
        if (!parseNumber(text, v)) fail(QStringLiteral("\"%1\" is not a number").arg(text));
        return v;
    }
    case 'L':
        return AsString() == u"T" ? 1 : 0;
    case 'D':
        fail(QStringLiteral("a date cannot be read as a number"));
    default: {
        double v = 0;
        readNumber(data(), FSize, v);
        return v;
    }
    }
}

int TDbfField::AsInteger() const {
    // Halves go to even under the default mode: 2.5 gives 2, 3.5 gives 4.
    const double r = std::nearbyint(AsFloat()); // the default rounding: halves to even
    // Checked before the cast, because converting an out-of-range double to int is undefined.
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        fail(QStringLiteral("%1 is outside the range of an integer").arg(AsString()));
    return int(r);
}

bool TDbfField::AsBoolean() const {
    if (FType != 'L') fail(QStringLiteral("only a logical field reads as a Boolean"));
    return AsString() == u"T";
}

QDate TDbfField::AsDate() const {
    if (FType != 'D') fail(QStringLiteral("only a date field reads as a date"));
    // A blank or malformed date gives an invalid QDate.
    return QDate::fromString(QString::fromLatin1(data(), FSize), QStringLiteral("yyyyMMdd"));
}

// With mayCut the text is cut to the width, as SetAsString does for character fields. Numbers
// written as text are never cut: "123456" into width 4 fails instead of becoming "1234". Short
// text is padded with blanks.
void TDbfField::putText(const QByteArray& text, bool mayCut) const {
    if (!mayCut && text.size() > FSize)
        fail(QStringLiteral("\"%1\" does not fit the width of %2").arg(QString::fromLatin1(text)).arg(FSize));
    QByteArray bytes = text.left(FSize);
    bytes.append(QByteArray(FSize - bytes.size(), ' '));
    store(bytes.constData());
}

void TDbfField::putNumber(double value) const {
    // Checks the state before formatting, so a write outside edit state reports that, not a size
    // problem.
    target(); // the state error comes first
    char buf[256];
    if (!formatNumber(value, FSize, FDecimals, buf))
        fail(QStringLiteral("the value %1 does not fit the field (%2)")
                 .arg(QString::number(value, 'g', 17), describe(FType, FSize, FDecimals)));
    store(buf);
}

void TDbfField::SetAsString(const QString& value) {
    switch (FType) {
    case 'C':
        putText(ToWin1252(value), true);
        return;
    case 'N':
    case 'F': {
        // Blank text clears a numeric field instead of failing to parse.
        if (value.trimmed().isEmpty()) return Clear();
        double v = 0;
        if (!parseNumber(value, v)) fail(QStringLiteral("\"%1\" is not a number").arg(value));
        return putNumber(v);
    }
    case 'L': {
        const QString t = value.trimmed().toUpper();
        if (t.isEmpty() || t == u"?") return Clear();
        // Only the first letter decides: "YES" or "TRUE" give true, "NO" or "FALSE" give false.
        if (QStringLiteral("TYJ").contains(t.at(0))) return SetAsBoolean(true);
        if (QStringLiteral("FN").contains(t.at(0))) return SetAsBoolean(false);
        fail(QStringLiteral("\"%1\" is not a logical value").arg(value));
    }
    case 'D': {
        const QString t = value.trimmed();
        if (t.isEmpty()) return Clear();
        // Tries the compact, ISO and dotted day-first forms in turn; the first valid one is
        // written.
        for (const char* format : {"yyyyMMdd", "yyyy-MM-dd", "dd.MM.yyyy"}) {
            const QDate d = QDate::fromString(t, QLatin1String(format));
            if (d.isValid()) return SetAsDate(d);
        }
        fail(QStringLiteral("\"%1\" is not a date").arg(value));
    }
    default:
        fail(QStringLiteral("fields of type %1 cannot be written").arg(QChar(FType)));
    }
}

void TDbfField::SetAsFloat(double value) {
    if (isNumeric(FType)) return putNumber(value);
    // A character field takes the number with up to 15 significant digits, and fails when that
    // text is wider than the field.
    if (FType == 'C') return putText(QString::number(value, 'g', 15).toLatin1(), false);
    fail(QStringLiteral("a field of type %1 cannot take a number").arg(QChar(FType)));
}

void TDbfField::SetAsInteger(int value) {
    // Integers go into character fields as plain digits, without the detour through double.
    if (FType == 'C') return putText(QByteArray::number(value), false);
    SetAsFloat(value);
}

void TDbfField::SetAsBoolean(bool value) {
    if (FType != 'L') fail(QStringLiteral("only a logical field takes a Boolean"));
    store(value ? "T" : "F");
}

void TDbfField::SetAsDate(const QDate& value) {
    if (FType != 'D') fail(QStringLiteral("only a date field takes a date"));
    if (!value.isValid()) return Clear();
    // yyyyMMdd has room for four year digits only.
    if (value.year() < 0 || value.year() > 9999)
        fail(QStringLiteral("the year %1 does not fit").arg(value.year()));
    store(value.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData());
}

void TDbfField::Clear() {
    // Only these four types can be written; blanks are their empty value.
    if (!(FType == 'C' || isNumeric(FType) || FType == 'L' || FType == 'D'))
        fail(QStringLiteral("fields of type %1 cannot be written").arg(QChar(FType)));
    store(QByteArray(FSize, ' ').constData());
}

// ---------------------------------------------------------------------------------------
// Creating

void TDbfTable::Create(const QString& path, const QList<TDbfFieldDef>& fields) {
    // Every definition is checked before anything is written, so a bad one leaves the disk
    // untouched.
    if (fields.isEmpty() || fields.size() > 255)
        failFor(path, QStringLiteral("a table needs 1 to 255 fields"));
    QByteArray descriptors;
    QStringList names;
    int recordLength = 1;
    for (const TDbfFieldDef& def : fields) {
        // Names are cut to 10 characters and uppercased before checking, so duplicates are found
        // among the cut names: two long names with the same first ten letters clash.
        const QString name = def.Name.left(10).toUpper();
        const bool validName = !name.isEmpty() && name.at(0) >= u'A' && name.at(0) <= u'Z' &&
                               std::all_of(name.begin(), name.end(), [](QChar c) {
                                   return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
                               });
        if (!validName) failFor(path, QStringLiteral("\"%1\" is not a valid field name").arg(def.Name));
        if (names.contains(name)) failFor(path, QStringLiteral("the field name %1 is used twice").arg(name));
        names.append(name);
        int size = def.Size;
        int decimals = isNumeric(def.Type) ? def.Decimals : 0;
        bool ok = false;
        switch (def.Type) {
        case 'C':
            // Create writes character widths in one byte only, without the Clipper high byte that
            // readHeader accepts.
            ok = size >= 1 && size <= 254;
            break;
        case 'N':
        case 'F':
            // Decimals need room for at least one digit and the point: width 8 allows up to 6
            // decimals.
            ok = size >= 1 && size <= kMaxNumberWidth && decimals >= 0 &&
                 (decimals == 0 || decimals <= size - 2);
            break;
        case 'L':
            // Logical and date widths are fixed whatever Size says.
            size = 1;
            ok = true;
            break;
        case 'D':
            size = 8;
            ok = true;
            break;
        default:
            break;
        }
        if (!ok)
            failFor(path, QStringLiteral("field %1: %2 is not a valid field type and size")
                              .arg(name, describe(def.Type, def.Size, def.Decimals)));
        // Zero-filled, so the name ends in NULs. The name sits at 0..10, the type at 11, the width
        // at 16 and the decimals at 17.
        char d[kDescriptorSize] = {};
        const QByteArray n = name.toLatin1();
        std::memcpy(d, n.constData(), size_t(n.size()));
        d[11] = def.Type;
        d[16] = char(size);
        d[17] = char(decimals);
        descriptors.append(d, kDescriptorSize);
        // recordLength starts at 1 for the deletion flag byte.
        recordLength += size;
    }
    const QDate today = QDate::currentDate();
    char h[kHeaderSize] = {};
    h[0] = 0x03;
    // The date of the last change: years since 1900, month, day.
    h[1] = char(today.year() - 1900);
    h[2] = char(today.month());
    h[3] = char(today.day());
    put32(h + 4, 0);
    // 32 bytes, 32 per field and the terminator: 3 fields give 129.
    put16(h + 8, quint16(kHeaderSize + descriptors.size() + 1));
    put16(h + 10, quint16(recordLength));
    h[29] = 0x03; // language driver: Windows ANSI (code page 1252)
    QByteArray bytes(h, kHeaderSize);
    bytes.append(descriptors);
    // A new table has no records: the end marker follows the terminator directly, and the count is
    // 0.
    bytes.append(kTerminator);
    bytes.append(kEndMarker);

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves any old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        failFor(path, QStringLiteral("cannot write the table: %1").arg(file.errorString()));
}

// ---------------------------------------------------------------------------------------
// Opening and closing

TDbfTable::TDbfTable(QObject* parent) : QObject(parent) {}

// Closes the descriptor without Close, so no signals are emitted while the object is destroyed.
TDbfTable::~TDbfTable() {
    if (FFd >= 0) ::close(FFd);
}

void TDbfTable::fail(const QString& cause) const {
    failFor(FPath, cause);
}

void TDbfTable::checkActive() const {
    if (!Active()) failFor(QString(), QStringLiteral("no table is open"));
}

// Closes any open table first. On any failure the table is left inactive and the exception goes to
// the caller.
void TDbfTable::Open(const QString& path, bool readOnly) {
    Close();
    FPath = path;
    FReadOnly = readOnly;
    // O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) fail(QStringLiteral("cannot open the table: %1").arg(errnoText()));
    // One writer per table: a second would append over the first one's records.
    if (!readOnly && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fail(QStringLiteral("the table is being written by another program"));
    }
    FFd = fd;
    try {
        readHeader();
        rebuildView();
    } catch (...) {
        ::close(FFd);
        FFd = -1;
        FFields.clear();
        // Given back, not only emptied: a view that ran out of memory must not keep it.
        FView = std::vector<quint32>();
        throw;
    }
    FState = TDbfState::Browse;
    // The cursor starts on the first record, with Bof set.
    settleAtEnd(false);
    notify(&TDbfTable::DataChanged);
    notify(&TDbfTable::CursorChanged);
}

// Checks the whole header before storing anything in the members, so a bad file changes none of
// them.
void TDbfTable::readHeader() {
    struct stat st;
    if (::fstat(FFd, &st) != 0) fail(QStringLiteral("cannot read the table: %1").arg(errnoText()));
    if (!S_ISREG(st.st_mode)) fail(QStringLiteral("not a table file"));
    const qint64 size = st.st_size;
    if (size < kHeaderSize)
        fail(QStringLiteral("the header is cut off (the file has %1 bytes, a header has %2)")
                 .arg(size)
                 .arg(kHeaderSize));
    QByteArray head(kHeaderSize, '\0');
    // The fixed part comes first to learn the header length, then the whole header is read with
    // it.
    if (readAt(FFd, 0, head.data(), kHeaderSize) != kHeaderSize)
        fail(QStringLiteral("cannot read the header: %1").arg(errnoText()));
    const auto version = static_cast<unsigned char>(head[0]);
    if (!knownVersion(version))
        fail(QStringLiteral("not a dBase table (first byte 0x%1)")
                 .arg(uint(version), 2, 16, QLatin1Char('0')));
    const int headerLength = get16(head.constData() + 8);
    const int recordLength = get16(head.constData() + 10);
    if (headerLength < kMinHeaderLength)
        fail(QStringLiteral("the header length %1 is too short for a single field").arg(headerLength));
    if (headerLength > size)
        fail(QStringLiteral("the header is cut off (its length is %1 bytes, the file has %2)")
                 .arg(headerLength)
                 .arg(size));
    QByteArray h(headerLength, '\0');
    if (readAt(FFd, 0, h.data(), headerLength) != headerLength)
        fail(QStringLiteral("cannot read the header: %1").arg(errnoText()));

    std::vector<std::unique_ptr<TDbfField>> fields;
    int offset = 0;
    bool terminated = false;
    // Walks the descriptors in 32-byte steps until the terminator. A descriptor cut off by the
    // header length stops the walk without a terminator, and that fails below.
    for (int pos = kHeaderSize; pos < headerLength; pos += kDescriptorSize) {
        if (h[pos] == kTerminator) {
            terminated = true;
            break;
        }
        if (pos + kDescriptorSize > headerLength) break;
        const char* d = h.constData() + pos;
        const int number = int(fields.size()) + 1;
        int nameLength = 0;
        // A name takes up to 11 bytes and may fill them without a NUL.
        while (nameLength < 11 && d[nameLength] != '\0')
            ++nameLength;
        const QByteArray rawName = QByteArray(d, nameLength).trimmed();
        if (rawName.isEmpty() ||
            !std::all_of(rawName.begin(), rawName.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
            fail(QStringLiteral("field descriptor %1 has no valid name").arg(number));
        const QString name = QString::fromLatin1(rawName);
        const char type = d[11];
        int width = static_cast<unsigned char>(d[16]);
        int decimals = static_cast<unsigned char>(d[17]);
        if (type == 'C') { // Clipper keeps the high byte of long text widths there
            // Example: width byte 44 with decimals byte 1 gives 44 + 256 = 300 characters.
            width += decimals * 256;
            decimals = 0;
        }
        if (width == 0) fail(QStringLiteral("field %1 has the width 0").arg(name));
        if (isNumeric(type) && decimals >= width)
            fail(QStringLiteral("field %1 has %2 decimals in a width of %3")
                     .arg(name)
                     .arg(decimals)
                     .arg(width));
        if ((type == 'L' && width != 1) || (type == 'D' && width != 8))
            fail(QStringLiteral("field %1 has the wrong width for its type (%2)")
                     .arg(name, describe(type, width, 0)));
        // The offset counts from the byte after the deletion flag.
        fields.emplace_back(new TDbfField(this, int(fields.size()), name, type, width, decimals, offset));
        offset += width;
    }
    if (!terminated)
        fail(QStringLiteral("the header length %1 does not match the field descriptors").arg(headerLength));
    if (fields.empty()) fail(QStringLiteral("the table has no fields"));
    // Example: fields of 10, 8 and 1 bytes end at offset 19, so the record length must be 20.
    if (offset + 1 != recordLength)
        fail(QStringLiteral("the record length %1 does not match the fields (%2 bytes)")
                 .arg(recordLength)
                 .arg(offset + 1));

    FVersion = version;
    FHeaderLength = headerLength;
    FRecordLength = recordLength;
    // The count is held to the whole records the file has room for, but a sparse file
    // has room for any count a header claims.
    const quint32 records = wholeRecords(get32(h.constData() + 4), size);
    if (records > kMaxRecords)
        fail(QStringLiteral("the header counts %1 records, more than a table can hold (%2)")
                 .arg(records)
                 .arg(kMaxRecords));
    FPhysCount = records;
    // Set when the file has more bytes than the records and one end marker; the next appended
    // record truncates that tail.
    FTailTooLong = size > FHeaderLength + qint64(FPhysCount) * FRecordLength + 1;
    std::memcpy(FDiskDate, h.constData() + 1, 3);
    FFields = std::move(fields);
    // A blank record: every field empty, and the flag byte blank, so it is not deleted.
    FBlank = QByteArray(FRecordLength, ' ');
    FCurrent = FBlank;
    FEdit = FBlank;
    FCacheCount = 0;
}

// Example: header length 129, record length 20, file size 1130 give (1130 - 129) / 20 = 50 whole
// records; a header count of 60 is held to 50.
quint32 TDbfTable::wholeRecords(quint32 headerCount, qint64 size) const {
    const qint64 whole = std::max<qint64>(0, size - FHeaderLength) / FRecordLength;
    return quint32(std::min<qint64>(headerCount, whole));
}

void TDbfTable::Close() {
    if (!Active()) return;
    ::close(FFd);
    FFd = -1;
    FState = TDbfState::Inactive;
    FModified = false;
    FFields.clear();
    FView.clear();
    FViewKeys.clear();
    FOrder.clear();
    FRangeActive = false;
    FRangeStart.clear();
    FRangeEnd.clear();
    FPhysCount = 0;
    FCache.clear();
    FCacheCount = 0;
    clearCursor();
    notify(&TDbfTable::DataChanged);
    notify(&TDbfTable::CursorChanged);
}

// ---------------------------------------------------------------------------------------
// Reading records

const char* TDbfTable::physRecord(quint32 phys) const {
    // Served from the cache when possible. The pointer stays valid only until the next load
    // replaces FCache.
    if (phys >= FCacheFirst && phys < FCacheFirst + FCacheCount)
        return FCache.data() + (phys - FCacheFirst) * FRecordLength;
    if (phys >= FPhysCount) fail(QStringLiteral("there is no record %1").arg(phys + 1));
    const qint64 perChunk = std::max<qint64>(1, kCacheBytes / FRecordLength);
    // Chunks start at multiples of perChunk: with 655 per chunk, record 1000 loads records 655 to
    // 1309.
    const qint64 first = phys / perChunk * perChunk;
    const qint64 count = std::min<qint64>(perChunk, qint64(FPhysCount) - first);
    FCache.resize(size_t(count * FRecordLength));
    const qint64 got =
        readAt(FFd, FHeaderLength + first * FRecordLength, FCache.data(), count * FRecordLength);
    if (got < 0) fail(QStringLiteral("cannot read record %1: %2").arg(phys + 1).arg(errnoText()));
    FCacheFirst = first;
    // A short read counts only the whole records that arrived; a missing record is then reported
    // below.
    FCacheCount = got / FRecordLength;
    if (phys >= FCacheFirst + FCacheCount)
        fail(QStringLiteral("record %1 is missing: the file is shorter than its header says").arg(phys + 1));
    return FCache.data() + (phys - FCacheFirst) * FRecordLength;
}

// Reads blocks of up to 1 MiB of records. Unlike physRecord, a short block fails at once. The
// pointer given to visit is valid only during that call.
void TDbfTable::scan(quint32 from, quint32 to, const std::function<void(quint32, const char*)>& visit) const {
    const qint64 perBlock = std::max<qint64>(1, kScanBytes / FRecordLength);
    std::vector<char> block;
    for (qint64 first = from; first < to; first += perBlock) {
        const qint64 count = std::min<qint64>(perBlock, to - first);
        block.resize(size_t(count * FRecordLength));
        const qint64 got =
            readAt(FFd, FHeaderLength + first * FRecordLength, block.data(), count * FRecordLength);
        if (got < count * FRecordLength)
            fail(QStringLiteral("cannot read the records: %1")
                     .arg(got < 0 ? errnoText() : QStringLiteral("the file is cut off")));
        for (qint64 i = 0; i < count; ++i)
            visit(quint32(first + i), block.data() + i * FRecordLength);
    }
}

// Reads a field of any view record, numbered from 1, without moving the cursor or leaving edit
// state.
QString TDbfTable::FieldText(int recNo, int fieldIndex) const {
    checkActive();
    if (recNo < 1 || recNo > RecordCount())
        fail(QStringLiteral("record %1 is outside 1 to %2").arg(recNo).arg(RecordCount()));
    const TDbfField* f = Field(fieldIndex);
    return f->textOf(physRecord(FView[size_t(recNo - 1)]) + 1 + f->FOffset);
}

// ---------------------------------------------------------------------------------------
// Orders and the view

TDbfTable::Key TDbfTable::makeKey(const char* record) const {
    Key key(FOrder.size());
    for (size_t i = 0; i < FOrder.size(); ++i) {
        const TDbfField& f = *FFields[size_t(FOrder[i])];
        const char* p = record + 1 + f.FOffset;
        if (isNumeric(f.FType)) {
            key[i].Null = !readNumber(p, f.FSize, key[i].Num);
        } else {
            key[i].Bytes = QByteArray(p, f.FSize);
            key[i].Bytes.replace('\0', ' ');
        }
    }
    return key;
}

// Builds a bound in the form makeKey gives: character text is encoded and padded with blanks to
// the width ("AB" in width 5 becomes "AB   "); a logical keeps its first letter, uppercased.
TDbfTable::KeyPart TDbfTable::rangePart(int orderPos, const QString& text) const {
    const TDbfField& f = *FFields[size_t(FOrder[size_t(orderPos)])];
    KeyPart part;
    if (isNumeric(f.FType)) {
        part.Null = text.trimmed().isEmpty();
        if (!part.Null && !parseNumber(text, part.Num))
            fail(QStringLiteral("the range key \"%1\" of field %2 is not a number").arg(text, f.FName));
        return part;
    }
    QByteArray bytes = f.FType == 'C' ? ToWin1252(text) : text.trimmed().toLatin1();
    if (f.FType == 'L') bytes = bytes.left(1).toUpper();
    part.Bytes = bytes.left(f.FSize);
    part.Bytes.append(QByteArray(f.FSize - part.Bytes.size(), ' '));
    return part;
}

int TDbfTable::compareParts(const KeyPart& a, const KeyPart& b, char type) {
    if (isNumeric(type)) {
        // A blank number sorts before any number; two blanks are equal.
        if (a.Null || b.Null) return int(b.Null) - int(a.Null);
        return a.Num < b.Num ? -1 : (a.Num > b.Num ? 1 : 0);
    }
    // Bytes decide first; when one value is a prefix of the other, the shorter sorts first.
    const int n = int(std::min(a.Bytes.size(), b.Bytes.size()));
    const int c = std::memcmp(a.Bytes.constData(), b.Bytes.constData(), size_t(n));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.Bytes.size() < b.Bytes.size() ? -1 : (a.Bytes.size() > b.Bytes.size() ? 1 : 0);
}

bool TDbfTable::inRange(const Key& key) const {
    if (!FRangeActive) return true;
    // A bound may have fewer parts than the order has fields; only its parts are compared, so a
    // one-part start on a two-field order admits every record whose first field is at least that
    // value. Both bounds include their ends, and an empty bound admits all.
    auto comparePrefix = [&](const Key& bound) {
        for (size_t i = 0; i < bound.size(); ++i) {
            const int c = compareParts(key[i], bound[i], FFields[size_t(FOrder[i])]->FType);
            if (c != 0) return c;
        }
        return 0;
    };
    return comparePrefix(FRangeStart) >= 0 && comparePrefix(FRangeEnd) <= 0;
}

// Ties fall to the physical record number, so the order is total; insertIntoView's binary search
// relies on that.
bool TDbfTable::keyLess(const Key& a, quint32 pa, const Key& b, quint32 pb) const {
    for (size_t i = 0; i < FOrder.size(); ++i) {
        const int c = compareParts(a[i], b[i], FFields[size_t(FOrder[i])]->FType);
        if (c != 0) return c < 0;
    }
    return pa < pb;
}

// Leaves the cursor at -1; the caller must put it back. Records flagged '*' are left out.
void TDbfTable::rebuildView() {
    FView.clear();
    FViewKeys.clear();
    FPos = -1;
    if (FOrder.empty()) {
        // Grown as the records are read, never reserved for the header's count: that
        // count may be a lie that only the memory limit stops.
        scan(0, FPhysCount, [this](quint32 phys, const char* rec) {
            if (rec[0] != '*') FView.push_back(phys);
        });
        return;
    }
    std::vector<std::pair<Key, quint32>> entries;
    scan(0, FPhysCount, [&](quint32 phys, const char* rec) {
        if (rec[0] == '*') return;
        Key key = makeKey(rec);
        if (inRange(key)) entries.emplace_back(std::move(key), phys);
    });
    std::sort(entries.begin(), entries.end(),
              [this](const auto& a, const auto& b) { return keyLess(a.first, a.second, b.first, b.second); });
    for (auto& e : entries) {
        FView.push_back(e.second);
        FViewKeys.push_back(std::move(e.first));
    }
}

// Returns the view position of the record, or -1 when the range leaves it out.
int TDbfTable::insertIntoView(quint32 phys, const char* record) {
    int pos = int(FView.size());
    if (!FOrder.empty()) {
        Key key = makeKey(record);
        if (!inRange(key)) return -1;
        pos = 0;
        int hi = int(FView.size());
        while (pos < hi) {
            const int mid = (pos + hi) / 2;
            if (keyLess(FViewKeys[size_t(mid)], FView[size_t(mid)], key, phys))
                pos = mid + 1;
            else
                hi = mid;
        }
        FViewKeys.insert(FViewKeys.begin() + pos, std::move(key));
    }
    FView.insert(FView.begin() + pos, phys);
    // An insertion at or before the cursor shifts it up, so it stays on the same record.
    if (FPos >= pos) ++FPos;
    return pos;
}

// FViewKeys is kept only for ordered views, and is then erased in step with FView.
void TDbfTable::eraseFromView(int pos) {
    FView.erase(FView.begin() + pos);
    if (!FViewKeys.empty()) FViewKeys.erase(FViewKeys.begin() + pos);
    if (FPos > pos) --FPos;
}

// Moves onto the record at view position pos; records that another instance deleted
// since the view was built leave the view on the way, in the given direction.
bool TDbfTable::settle(int pos, int direction) {
    while (pos >= 0 && pos < int(FView.size())) {
        const char* rec = physRecord(FView[size_t(pos)]);
        if (rec[0] != '*') {
            FPos = pos;
            std::memcpy(FCurrent.data(), rec, size_t(FRecordLength));
            return true;
        }
        // The cursor was on the dropped record and no longer points to one.
        if (FPos == pos) FPos = -1;
        eraseFromView(pos);
        if (direction < 0) --pos;
    }
    return false;
}

// The record at pos, or the nearest one before it; none when the view is empty.
void TDbfTable::settleNear(int pos) {
    pos = std::min(pos, int(FView.size()) - 1);
    if (settle(pos, 1) || settle(int(FView.size()) - 1, -1)) {
        FBof = FEof = false;
    } else {
        clearCursor();
    }
}

// Back onto the record `phys` after the view changed; the first record when it left.
void TDbfTable::reposition(qint64 phys) {
    const auto it = std::find(FView.begin(), FView.end(), quint32(phys));
    if (phys >= 0 && it != FView.end() && settle(int(it - FView.begin()), 1))
        FBof = FEof = false;
    else
        settleAtEnd(false);
}

// Onto the first record with Bof set, or the last with Eof set; both when there is none.
void TDbfTable::settleAtEnd(bool last) {
    // Bof after First, Eof after Last; an empty view sets both through clearCursor.
    if (settle(last ? RecordCount() - 1 : 0, last ? -1 : 1)) {
        FBof = !last;
        FEof = last;
    } else {
        clearCursor();
    }
}

qint64 TDbfTable::currentPhys() const {
    return FPos >= 0 ? qint64(FView[size_t(FPos)]) : -1;
}

// After a change of order or range: the view anew, the cursor back on `current`.
void TDbfTable::viewChanged(qint64 current) {
    // Rebuilds the view, puts the cursor back on `current`, then signals both changes.
    rebuildView();
    reposition(current);
    notify(&TDbfTable::DataChanged);
    notify(&TDbfTable::CursorChanged);
}

void TDbfTable::clearCursor() {
    FPos = -1;
    FBof = FEof = true;
    FCurrent = FBlank;
}

// Any edit is posted or cancelled first. The range is dropped, since its parts match the old
// order's fields.
void TDbfTable::setOrder(const std::vector<int>& fields) {
    checkActive();
    checkBrowse();
    const qint64 current = currentPhys();
    FOrder = fields;
    FRangeActive = false;
    FRangeStart.clear();
    FRangeEnd.clear();
    viewChanged(current);
}

// Field names separated by ';', blanks skipped; an empty list means file order. An unknown name
// fails before anything changes.
void TDbfTable::SetIndexFieldNames(const QString& fieldList) {
    checkActive();
    std::vector<int> fields;
    for (const QString& part : fieldList.split(u';')) {
        const QString name = part.trimmed();
        if (name.isEmpty()) continue;
        const TDbfField* f = FindField(name);
        if (!f) fail(QStringLiteral("the order field %1 does not exist").arg(name));
        fields.push_back(f->FIndex);
    }
    setOrder(fields);
}

QString TDbfTable::IndexFieldNames() const {
    QStringList names;
    for (int i : FOrder)
        names.append(FFields[size_t(i)]->FName);
    return names.join(u';');
}

void TDbfTable::SetIndexName(const QString& name) {
    checkActive();
    // An empty name means file order; "PRIMARY" orders by the first field and, when there is one,
    // the second.
    if (name.isEmpty()) return setOrder({});
    if (name.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) != 0)
        fail(QStringLiteral("there is no index named %1").arg(name));
    std::vector<int> fields{0};
    if (FieldCount() > 1) fields.push_back(1);
    setOrder(fields);
}

// All bounds are built before any is stored, so a bad key leaves the old range. The cursor goes to
// the first record in range.
void TDbfTable::SetRange(const QStringList& start, const QStringList& end) {
    checkActive();
    checkBrowse();
    if (FOrder.empty()) fail(QStringLiteral("a range needs an order"));
    if (start.size() > qsizetype(FOrder.size()) || end.size() > qsizetype(FOrder.size()))
        fail(QStringLiteral("the range has more keys than the order has fields"));
    Key s, e;
    for (int i = 0; i < int(start.size()); ++i)
        s.push_back(rangePart(i, start[i]));
    for (int i = 0; i < int(end.size()); ++i)
        e.push_back(rangePart(i, end[i]));
    FRangeStart = std::move(s);
    FRangeEnd = std::move(e);
    FRangeActive = true;
    viewChanged(-1);
}

void TDbfTable::CancelRange() {
    checkActive();
    checkBrowse();
    if (!FRangeActive) return;
    const qint64 current = currentPhys();
    FRangeActive = false;
    FRangeStart.clear();
    FRangeEnd.clear();
    viewChanged(current);
}

// ---------------------------------------------------------------------------------------
// Navigation

// Takes in what changed on disk: new records, or a file that lost records. Returns true
// when the view was rebuilt (its positions no longer hold).
bool TDbfTable::refreshHeader() {
    char h[12];
    struct stat st;
    if (readAt(FFd, 0, h, sizeof h) != qint64(sizeof h) || ::fstat(FFd, &st) != 0)
        fail(QStringLiteral("cannot read the header: %1").arg(errnoText()));
    if (static_cast<unsigned char>(h[0]) != FVersion || get16(h + 8) != FHeaderLength ||
        get16(h + 10) != FRecordLength)
        fail(QStringLiteral("the table's structure changed on disk"));
    std::memcpy(FDiskDate, h + 1, 3);
    FCacheCount = 0;
    const quint32 count = wholeRecords(get32(h + 4), st.st_size);
    FTailTooLong = st.st_size > FHeaderLength + qint64(count) * FRecordLength + 1;
    if (count < FPhysCount) {
        FPhysCount = count;
        rebuildView();
        notify(&TDbfTable::DataChanged);
        return true;
    }
    if (count == FPhysCount) return false;
    const int before = RecordCount();
    const quint32 from = FPhysCount;
    FPhysCount = count;
    scan(from, count, [this](quint32 phys, const char* rec) {
        if (rec[0] != '*') insertIntoView(phys, rec);
    });
    // In an ordered view new records may land anywhere, so everything is signalled; otherwise they
    // sit at the end as one appended span.
    if (!FOrder.empty())
        notify(&TDbfTable::DataChanged);
    else if (RecordCount() > before)
        notifyAppended(before + 1, RecordCount());
    return false;
}

void TDbfTable::Refresh() {
    checkActive();
    checkBrowse();
    const qint64 current = currentPhys();
    // Bof and Eof are kept only when the cursor is still on the same record afterwards.
    const bool bof = FBof, eof = FEof;
    if (refreshHeader()) {
        reposition(current);
    } else if (FPos >= 0) {
        // The cache was dropped, so this rereads the record and sees another instance's changes.
        settleNear(FPos); // the record afresh from the file
        if (FPos >= 0 && qint64(FView[size_t(FPos)]) == current) {
            FBof = bof;
            FEof = eof;
        }
    }
    notify(&TDbfTable::CursorChanged);
}

void TDbfTable::goToEnd(bool last) {
    checkActive();
    checkBrowse();
    // Takes in records appended elsewhere before going to either end.
    refreshHeader();
    settleAtEnd(last);
    notify(&TDbfTable::CursorChanged);
}

void TDbfTable::First() {
    goToEnd(false);
}
void TDbfTable::Last() {
    goToEnd(true);
}

void TDbfTable::Next() {
    checkActive();
    checkBrowse();
    if (FEof) return;
    // Past the last record the cursor stays on it, with Eof set.
    const int current = FPos;
    FBof = false;
    if (!settle(FPos + 1, 1)) {
        FPos = current;
        FEof = true;
    }
    notify(&TDbfTable::CursorChanged);
}

void TDbfTable::Prior() {
    checkActive();
    checkBrowse();
    if (FBof) return;
    if (FPos < 0) return clearCursor();
    FEof = false;
    // Going back may drop deleted records before the cursor, which shifts its position, so it is
    // found again by physical number.
    const qint64 current = FView[size_t(FPos)];
    if (!settle(FPos - 1, -1)) {
        FPos = int(std::find(FView.begin(), FView.end(), quint32(current)) - FView.begin());
        FBof = true;
    }
    notify(&TDbfTable::CursorChanged);
}

// Counts from 1; 0 while inserting, and 0 without a cursor, where FPos is -1.
int TDbfTable::RecNo() const {
    if (FState == TDbfState::Insert) return 0;
    return FPos + 1;
}

void TDbfTable::SetRecNo(int recNo) {
    checkActive();
    checkBrowse();
    if (recNo < 1 || recNo > RecordCount())
        fail(QStringLiteral("record %1 is outside 1 to %2").arg(recNo).arg(RecordCount()));
    // A record deleted elsewhere leads to the nearest one instead.
    settleNear(recNo - 1);
    notify(&TDbfTable::CursorChanged);
}

// ---------------------------------------------------------------------------------------
// Fields

TDbfField* TDbfTable::Field(int index) const {
    if (index < 0 || index >= FieldCount())
        fail(QStringLiteral("there is no field number %1").arg(index + 1));
    return FFields[size_t(index)].get();
}

TDbfField* TDbfTable::FindField(const QString& name) const {
    // Trimmed and cut to 10 characters, the stored name limit, then compared without case.
    const QStringView stored = QStringView(name).trimmed().left(10);
    for (const auto& f : FFields)
        if (f->FName.compare(stored, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TDbfField& TDbfTable::FieldByName(const QString& name) const {
    TDbfField* f = FindField(name);
    if (!f) fail(QStringLiteral("there is no field %1").arg(name));
    return *f;
}

// Fields read the edit buffer while editing, and the blank record when there is no cursor, so they
// then read as empty.
const char* TDbfTable::activeBuffer() const {
    if (FState == TDbfState::Edit || FState == TDbfState::Insert) return FEdit.constData();
    return FPos >= 0 ? FCurrent.constData() : FBlank.constData();
}

// ---------------------------------------------------------------------------------------
// Editing

void TDbfTable::checkWritable() const {
    if (FReadOnly) fail(QStringLiteral("the table is open read-only"));
}

// Leaving edit state by another call posts a modified record and cancels an unmodified one. A
// failing Post throws and keeps the edit state.
void TDbfTable::checkBrowse() {
    if (FState != TDbfState::Edit && FState != TDbfState::Insert) return;
    if (FModified)
        Post();
    else
        Cancel();
}

// The new record lives only in FEdit until Post writes it.
void TDbfTable::Append() {
    checkActive();
    checkWritable();
    checkBrowse();
    FEdit = FBlank;
    FState = TDbfState::Insert;
    FModified = false;
    FBof = FEof = false;
    notify(&TDbfTable::CursorChanged);
}

void TDbfTable::Edit() {
    checkActive();
    checkWritable();
    if (FState == TDbfState::Edit || FState == TDbfState::Insert) return;
    if (FPos < 0) fail(QStringLiteral("there is no record to edit"));
    FEdit = FCurrent;
    // The physical number is kept because the view may change before Post.
    FEditPhys = FView[size_t(FPos)];
    FState = TDbfState::Edit;
    FModified = false;
    notify(&TDbfTable::CursorChanged);
}

void TDbfTable::writeAt(qint64 offset, const char* data, qint64 length) {
    qint64 done = 0;
    while (done < length) {
        // A write of 0 bytes is taken as failure, so the loop cannot spin.
        const ssize_t n = ::pwrite(FFd, data + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(QStringLiteral("cannot write to the table: %1").arg(errnoText()));
        done += n;
    }
}

// The date of the last change, and the record count when count >= 0.
void TDbfTable::writeHeader(qint64 count) {
    const QDate today = QDate::currentDate();
    const unsigned char date[3] = {static_cast<unsigned char>(today.year() - 1900),
                                   static_cast<unsigned char>(today.month()),
                                   static_cast<unsigned char>(today.day())};
    if (count < 0 && std::memcmp(date, FDiskDate, 3) == 0) return;
    char h[7];
    std::memcpy(h, date, 3);
    put32(h + 3, quint32(count));
    writeAt(1, h, count < 0 ? 3 : 7);
    std::memcpy(FDiskDate, date, 3);
}

// Keeps a cached copy equal to what was written; an uncached record is read from disk next time.
void TDbfTable::updateCache(quint32 phys, const char* record) {
    if (phys >= FCacheFirst && phys < FCacheFirst + FCacheCount)
        std::memcpy(FCache.data() + (phys - FCacheFirst) * FRecordLength, record, size_t(FRecordLength));
}

void TDbfTable::Post() {
    checkActive();
    if (FState == TDbfState::Insert) {
        // The record and the end marker first, the count after them: the header
        // never counts a record that is not wholly in the file.
        const quint32 phys = FPhysCount;
        const qint64 offset = FHeaderLength + qint64(phys) * FRecordLength;
        // A blank flag byte: the record is not deleted.
        FEdit[0] = ' ';
        QByteArray bytes = FEdit;
        bytes.append(kEndMarker);
        writeAt(offset, bytes.constData(), bytes.size());
        if (FTailTooLong) {
            // Cuts off the extra tail right after the new end marker.
            if (::ftruncate(FFd, off_t(offset + bytes.size())) != 0)
                fail(QStringLiteral("cannot repair the end of the table: %1").arg(errnoText()));
            FTailTooLong = false;
        }
        writeHeader(phys + 1);
        FPhysCount = phys + 1;
        FCurrent = FEdit;
        FState = TDbfState::Browse;
        FModified = false;
        const int pos = insertIntoView(phys, FCurrent.constData());
        if (pos >= 0) {
            FPos = pos;
            FBof = FEof = false;
            if (FOrder.empty())
                notifyAppended(pos + 1, pos + 1);
            else
                notify(&TDbfTable::DataChanged);
        } else {
            // The range leaves the new record out, so the cursor goes near its old place.
            settleNear(std::max(FPos, 0));
        }
        notify(&TDbfTable::CursorChanged);
        return;
    }
    if (FState != TDbfState::Edit) return;
    const quint32 phys = quint32(FEditPhys);
    // Only the record is rewritten; the count and the end marker are unchanged.
    writeAt(FHeaderLength + qint64(phys) * FRecordLength, FEdit.constData(), FRecordLength);
    writeHeader(-1);
    updateCache(phys, FEdit.constData());
    FCurrent = FEdit;
    FState = TDbfState::Browse;
    FModified = false;
    if (FOrder.empty()) {
        notifyChanged(FPos + 1);
    } else {
        // A changed key may move the record, so it leaves the view and is put back in order, or is
        // left out when the range no longer admits it.
        const int before = FPos;
        eraseFromView(FPos);
        const int pos = insertIntoView(phys, FCurrent.constData());
        if (pos >= 0) {
            FPos = pos;
        } else {
            settleNear(before);
        }
        // Only when the record stays in place does a single row change; otherwise everything is
        // signalled.
        if (pos == before)
            notifyChanged(pos + 1);
        else
            notify(&TDbfTable::DataChanged);
    }
    notify(&TDbfTable::CursorChanged);
}

// Discards FEdit; FCurrent still holds the record as it was.
void TDbfTable::Cancel() {
    if (FState != TDbfState::Edit && FState != TDbfState::Insert) return;
    FState = TDbfState::Browse;
    FModified = false;
    if (FPos < 0)
        clearCursor();
    else
        FBof = FEof = false;
    notify(&TDbfTable::CursorChanged);
}

// Only flags the record with '*'; its bytes stay in the file. Deleting a record still being
// inserted cancels it.
void TDbfTable::Delete() {
    checkActive();
    checkWritable();
    if (FState == TDbfState::Insert) return Cancel();
    if (FPos < 0) return;
    FState = TDbfState::Browse;
    FModified = false;
    const quint32 phys = FView[size_t(FPos)];
    writeAt(FHeaderLength + qint64(phys) * FRecordLength, "*", 1);
    writeHeader(-1);
    FCurrent[0] = '*';
    updateCache(phys, FCurrent.constData());
    const int pos = FPos;
    FPos = -1;
    eraseFromView(pos);
    // The next record takes over the position; after the last one, the one before.
    settleNear(pos);
    notify(&TDbfTable::DataChanged);
    notify(&TDbfTable::CursorChanged);
}

// ---------------------------------------------------------------------------------------
// Signals

void TDbfTable::notify(void (TDbfTable::*signal)()) {
    // While controls are disabled the signal is dropped but remembered; EnableControls sends one
    // DataChanged and CursorChanged for all of them.
    if (FDisabled > 0)
        FHeld = true;
    else
        (this->*signal)();
}

void TDbfTable::notifyAppended(int first, int last) {
    if (FDisabled > 0)
        FHeld = true;
    else
        emit RecordsAppended(first, last);
}

void TDbfTable::notifyChanged(int recNo) {
    if (FDisabled > 0)
        FHeld = true;
    else
        emit RecordChanged(recNo);
}

void TDbfTable::DisableControls() {
    ++FDisabled;
}

void TDbfTable::EnableControls() {
    // Disable and enable calls nest; only the outermost enable emits, and only when something was
    // held. An enable without a matching disable does nothing.
    if (FDisabled == 0 || --FDisabled > 0 || !FHeld) return;
    FHeld = false;
    emit DataChanged();
    emit CursorChanged();
}
