// The engine of the background export and reception tasks: installed in the shell's makers when
// this library loads.

#include "exchange/Kv7SaveRestore.h"
#include "platform/Inscription.h"
#include "shell/tasks/SaveRestore.h"

namespace {

class TSaveRestoreTache : public ISaveRestore {
public:
    // Takes sole ownership of the engine, which must not be null because the other methods call
    // through it unchecked.
    explicit TSaveRestoreTache(std::unique_ptr<TSaveRestore> AEngine) : FEngine(std::move(AEngine)) {}

    void SetSeparateurColonnes(QChar ASeparateur) override { FEngine->SetSeparateurColonnes(ASeparateur); }
    void SetNotifyproc(TMyNotify ANotify) override {
        // An empty callback is passed on as an empty one: wrapped in the lambda below it would
        // count as set, and HasNotifyproc would answer true.
        if (!ANotify) {
            FEngine->SetNotifyproc({});
            return;
        }
        // The stop flag travels by reference, so a stop asked by the callback reaches the engine,
        // while the table code is flattened to text.
        FEngine->SetNotifyproc(
            [ANotify](TSaveRestore *, int ACur, int AMax, const QString &ALine, const QVariant &ACode,
                      bool &AStop) { ANotify(ACur, AMax, ALine, ACode.toString(), AStop); });
    }
    void Execute() override { FEngine->Execute(); }
    qint64 LignesExportees() const override { return FEngine->LignesExportees(); }

private:
    std::unique_ptr<TSaveRestore> FEngine;
};

// The first function fills the shell's makers and the second empties them.
const TInscription gInscriptionSaveRestore(
    [] {
        TFabriqueSaveRestore &f = FabriqueSaveRestore();
        f.CreateSave = [](TKvPgDataBase *ADatabase, const QString &AOutputFileName,
                          const QStringList &AInScript,
                          QStringList &AErrScript) -> std::unique_ptr<ISaveRestore> {
            // The engine receives the address of the caller's error list, so that list must
            // outlive the task.
            return std::make_unique<TSaveRestoreTache>(
                TSaveRestore::CreateSave(ADatabase, AOutputFileName, AInScript, &AErrScript));
        };
        f.CreateRestore = [](TKvPgDataBase *ADatabase, const QString &AInputFile,
                             const QString &AErrFile) -> std::unique_ptr<ISaveRestore> {
            return std::make_unique<TSaveRestoreTache>(
                TSaveRestore::CreateRestore(ADatabase, AInputFile, AErrFile));
        };
    },
    [] { FabriqueSaveRestore() = {}; });

} // namespace
