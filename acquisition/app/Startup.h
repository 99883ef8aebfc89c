#pragma once
#include <QString>

// The guard: returns when this is the only running copy of this executable's file name;
// otherwise shows the one "already running" message and ends the process with code 0.
void CheckSingleInstance();
void ReleaseSingleInstance();

// The message the guard shows for a locale text ("00000407" and so on).
QString AlreadyRunningText(const QString& localeText);
