/*
 * Maps start error codes to German texts and ends processes, alone or together with their
 * descendants. Both kill functions take one snapshot from ProcessList and pass it to killTree.
 * killTree ends the matching entry and follows the parent ids in that same snapshot to reach its
 * children and further descendants.
 */
#include "acquisition/core/ProcessControl.h"

#include "platform/Processes.h"

#include <unistd.h>

QString ExecErrorText(int Code) {
    switch (Code) {
    case 0:
        return QStringLiteral("Zuwenig Speicher, Anwendung zerstört oder Relokationswerte ungültig");
    case 2:
        return QStringLiteral("Anwendung nicht gefunden");
    case 3:
        return QStringLiteral("Verzeichnis nicht gefunden.");
    case 5:
        return QStringLiteral("Gescheiterter dynamischer Link");
    case 6:
        return QStringLiteral("Bibliothek forderte separate Datensegmente für jede Task an.");
    case 8:
        return QStringLiteral("Zuwenig Speicher, um die Anwendung zu starten.");
    case 10:
        return QStringLiteral("Falsche Windows-Version.");
    case 11:
        return QStringLiteral("Ungültige ausführbare Anwendnung.");
    case 12:
        return QStringLiteral("Anwendung für ein anderes Betriebssystem.");
    case 13:
        return QStringLiteral("Anwendung für MS-DOS 4.0.");
    case 14:
        return QStringLiteral("Typ der ausführbaren Datei unbekannt.");
    case 15:
        return QStringLiteral("Versuch, eine Real-Mode-Anwendung (frühere Windows-Version) zu laden.");
    case 16:
        return QStringLiteral("Versuch, eine zweite Instanz zu laden.");
    case 19:
        return QStringLiteral("Versuch, eine komprimierte ausführbare Datei zu laden.");
    case 20:
        return QStringLiteral("Ungültige dynamische Linkbibliothek (DLL).");
    case 21:
        return QStringLiteral("Anwendung benötigt Windows-32-Bit-Erweiterungen.");
    default:
        break;
    }
    // A code below 33 without a text of its own, negative codes included, gets the generic text
    // with its number; any code above 32 gives an empty text.
    if (Code <= 32) return QStringLiteral("Ausführungsfehler ") + QString::number(Code);
    return {};
}

namespace {
// Scans the whole snapshot for each pid. With withChildren, every entry whose parent is pid goes
// to a recursive call, which ends that entry and its own children. Example: entries 10 (parent 1),
// 11 (parent 10) and 12 (parent 11) with killTree(10, true) end 10, 11 and 12. A pid missing from
// the snapshot still has its children ended.
void killTree(const QList<ProcessEntry>& snapshot, pid_t pid, bool withChildren) {
    for (const ProcessEntry& e : snapshot) {
        if (e.Pid == pid) {
            TerminateProcessById(pid);
            if (!withChildren) return;
        } else if (withChildren && e.ParentPid == pid) {
            killTree(snapshot, e.Pid, true);
        }
    }
}
} // namespace

void KillProcessTree(pid_t Pid, bool WithChildren) {
    killTree(ProcessList(), Pid, WithChildren);
}

void KillProcessByName(const QString& ExeName, bool All, bool WithChildren) {
    const QList<ProcessEntry> snapshot = ProcessList();
    for (const ProcessEntry& e : snapshot) {
        // The own process is passed over, so a name that matches this program never ends it.
        if (e.Pid == getpid()) continue;
        if (ExeNameMatches(e.ExeName, ExeName)) {
            killTree(snapshot, e.Pid, WithChildren);
            if (!All) return;
        }
    }
}
