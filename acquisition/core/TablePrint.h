#pragma once
// The printout of the table window's measurement table: a header block with the file
// name, the column titles and the units, then one line per record, handed to the
// report window as report command lines. Warns when the table mixes toxic gas units
// or reference O2 values.
class TFormdaten;

// Leaves the table on its first record. Errors of the table engine (DbfError) reach
// the caller after the table's grid updates were resumed.
void PrintTable(TFormdaten& Form);
