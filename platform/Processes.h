#pragma once
// Processes the way the programs expect them from Windows: a program started by its
// bare name, the process list with executable names, termination by id.
#include <QList>
#include <QString>
#include <sys/types.h>

struct ProcessEntry {
    pid_t Pid = 0;
    pid_t ParentPid = 0;
    QString ExeName; // file name of the executable, without folder
};

// Processes of the current user, in ascending id (the order the system lists them).
QList<ProcessEntry> ProcessList();

// Asks the process to end (SIGTERM); never touches another user's process.
bool TerminateProcessById(pid_t pid);

// Executable names compare without case, and a Windows name "X.exe" stands for "x".
bool ExeNameMatches(const QString& runningName, const QString& wantedName);

// A bare program name is looked up in `programDir` first (without case, ".exe" dropped),
// then on PATH. A name with a folder is taken as it is. Empty when nothing is found.
QString ResolveProgram(const QString& name, const QString& programDir);

// Starts a command line detached. Windows result codes: above 32 success,
// 2 program not found, 11 found but not startable.
int StartProgram(const QString& commandLine, const QString& programDir);

// The shell's "open": the desktop's handler through xdg-open. Windows result codes:
// above 32 success, 2 file missing, 31 no handler for the file type.
int ShellOpen(const QString& fileName);
