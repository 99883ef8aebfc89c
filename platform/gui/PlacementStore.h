#pragma once
// The form placement store: keeps a window's position, size and state (or only its
// state) together with a few named values, in a section of an INI file or under a key
// of the user registry. It restores on the window's first show and saves when the
// window is hidden (closed) or the store is destroyed.
#include <QMap>
#include <QObject>
#include <QString>

class QWidget;

class TFormStorage : public QObject {
    Q_OBJECT
public:
    enum class What { Placement, StateOnly };
    explicit TFormStorage(QWidget* form);
    ~TFormStorage() override;

    void SetIniFile(const QString& fileName, const QString& section);
    // `key` as the programs name registry keys ("Software\\HVL\\KOVIN", "RUSKA").
    void SetRegistry(const QString& key, const QString& section);
    void SetWhat(What what) { FWhat = what; }

    // Values kept beside the placement; read by RestoreFormPlacement, written by SaveFormPlacement.
    QString ReadValue(const QString& name, const QString& Default = QString()) const;
    void WriteValue(const QString& name, const QString& value);
    QMap<QString, QString> StoredValues;

    void RestoreFormPlacement();
    void SaveFormPlacement();
    // For the form's destructor: saves now, while the whole form still exists, when the
    // window was shown and has not saved yet (a hide during the base class's destruction
    // would call the form's handlers on a half-destroyed object), then lets go of it.
    void FormDestroying();
    bool Restored() const { return FRestored; }

Q_SIGNALS:
    // After the placement and the stored values were read.
    void RestorePlacement();
    // Just before the placement and the values are written.
    void SavePlacement();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* frame() const;
    QString read(const QString& name) const;
    void write(const QString& name, const QString& value);

    QWidget* FForm;
    bool FUseRegistry = false;
    QString FFileName; // INI file, or registry key
    QString FSection;
    What FWhat = What::Placement;
    bool FRestored = false;
    bool FSaved = false;
};
