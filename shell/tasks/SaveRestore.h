#pragma once
// What the background tasks use of the data-exchange engine: an export that writes a data file
// from the lines of an export script, and a reception that reads a data file into the dossier in
// one transaction. The engine belongs to the data-exchange area, above the shell: it installs its
// two makers here when it loads. Until it does, an export or a reception fails with a message
// that says so.

#include <QtCore/QChar>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

class TKvPgDataBase;

// One run of the engine, on the task's own connection and thread.
class ISaveRestore {
public:
    // Progress: current line, line count, text of the line, code of the table; setting AStop asks
    // the engine to stop.
    using TMyNotify = std::function<void(int ACurLine, int AMaxLine, const QString &ALine,
                                         const QString &ATableCode, bool &AStop)>;

    virtual ~ISaveRestore() = default;
    virtual void SetSeparateurColonnes(QChar ASeparateur) = 0;
    virtual void SetNotifyproc(TMyNotify ANotify) = 0;
    // Writes and closes the output file (export), or reads the data file in one transaction
    // (reception); errors met in the data go to the error list, not to the caller.
    virtual void Execute() = 0;
    // The data rows an export wrote (master rows; a reception answers 0).
    virtual qint64 LignesExportees() const = 0;
};

struct TFabriqueSaveRestore {
    // An export writing AOutputFileName from the script lines; its error lines go to AErrScript,
    // whose first line is a header. An empty script raises "Script d'entrée vide".
    std::function<std::unique_ptr<ISaveRestore>(TKvPgDataBase *ADatabase, const QString &AOutputFileName,
                                                const QStringList &AInScript, QStringList &AErrScript)>
        CreateSave;
    // A reception of AInputFile; deletes AErrFile first and writes its error list there at the
    // end when it holds more than its header line ("Fichier: " and the file name).
    std::function<std::unique_ptr<ISaveRestore>(TKvPgDataBase *ADatabase, const QString &AInputFile,
                                                const QString &AErrFile)>
        CreateRestore;
};

// The installed makers (empty until the data-exchange area loads).
TFabriqueSaveRestore &FabriqueSaveRestore();
