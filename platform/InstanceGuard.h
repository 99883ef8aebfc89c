#pragma once
#include <QString>

// The named system-wide mutex: an exclusive lock on a file named after the executable
// in the user's runtime folder, held until Release or the end of the process.
class InstanceLock {
public:
    // False when another process holds the lock of that name. Any other failure
    // (no runtime folder, lock file not creatable) lets the caller run as the only copy.
    bool Acquire(const QString& exeFileName);
    void Release();
    bool Held() const { return FFd >= 0; }
    static QString LockFolder();

private:
    int FFd = -1;
};

// The user's locale as the Windows value of "Control Panel\International\Locale"
// ("00000407" German, "00000409" US English, "00000410" Italian, "0000041D" Swedish);
// empty for any other locale.
QString WindowsLocaleText();
QString WindowsLocaleText(const QString& posixLocale);
