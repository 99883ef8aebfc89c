#pragma once
// Ending processes by id or by executable name, and the texts of the start error codes.
#include <QString>
#include <sys/types.h>

// The text of a start error code of 32 or below; empty above.
QString ExecErrorText(int Code);
void KillProcessTree(pid_t Pid, bool WithChildren);
// The first (or every) process of the user with that executable name, never this one.
void KillProcessByName(const QString& ExeName, bool All, bool WithChildren);
