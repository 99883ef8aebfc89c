#pragma once
// The diagram profile table "Profile.ADT": one row per curve, the rows of one profile
// sharing its name. Fields: Profil (text 30), Messwert (measurement index), Bezeichnung
// (text 20), Von and Bis (the scale), Einheit (text 20), Farbe (a Windows colour value:
// red in the lowest byte, then green, then blue).
#include <QColor>
#include <QString>
#include <QStringList>

class TDbfTable;

// The profile manager's order: by name, then by measurement.
inline constexpr const char* ProfileOrder = "PROFIL;MESSWERT";

// ProgramDir + "Profile.ADT", found without regard to case.
QString ProfileTableFileName();

// Cancels the range and lists the names in index order, each once, upper-cased
// (empty names never count). The cursor is not moved.
QStringList BuildProfileNameList(TDbfTable& Table);

// Restricts the table to the rows of one profile.
void RestrictToProfile(TDbfTable& Table, const QString& Name);

// Deletes every row of the current range; without a range nothing (the whole table
// must never go). Returns the number of rows deleted.
int DeleteProfileRows(TDbfTable& Table);

// A Windows colour value (0x00BBGGRR) and back; the top byte is ignored.
QColor ProfileColor(int Farbe);
int ProfileColorValue(const QColor& Color);
