#pragma once
// Windows profile-string files: sections and keys without regard to case, the first
// match counts, values raw, the file read afresh for every call, a write touching only
// its own line. Text is Windows-1252 with CR LF line ends.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

class IniFileError : public std::runtime_error {
public:
    explicit IniFileError(const QString& message)
        : std::runtime_error(message.toStdString()), Message(message) {}
    QString Message;
};

struct IniValue {
    QString Section;
    QString Key;
    QString Value;
};

class IniFile {
public:
    explicit IniFile(QString fileName) : FFileName(std::move(fileName)) {}
    const QString& FileName() const { return FFileName; }

    // Missing file, section or key give Default; a key present with an empty value gives "".
    QString ReadString(const QString& section, const QString& key, const QString& Default) const;
    // A whole number (decimal, "0x" or "$" hexadecimal); anything else gives Default.
    int ReadInteger(const QString& section, const QString& key, int Default) const;
    bool ReadBool(const QString& section, const QString& key, bool Default) const;
    bool ValueExists(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    QStringList ReadSectionKeys(const QString& section) const;
    // Every key of the section with its value, in one read; the first of equal keys
    // (without case) counts, as for ReadString. Keys are upper-cased.
    QHash<QString, QString> ReadSectionValues(const QString& section) const;

    // Throws IniFileError when the file cannot be written; nothing else changes then.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    // Several keys in one replace of the file, each as WriteString would set it: the
    // file holds all of them or, when the write fails, none.
    void WriteValues(const QList<IniValue>& values);
    void DeleteKey(const QString& section, const QString& key);

    // The integer rule of ReadInteger, for callers that read raw values themselves.
    static bool ParseInteger(const QString& text, int& value);

private:
    QString FFileName;
};
