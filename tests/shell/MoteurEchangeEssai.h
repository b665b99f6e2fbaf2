#pragma once
// A small data-exchange engine for the background tasks' tests, installed in place of the one of
// the data-exchange area for the life of the object. The export runs each script line as a query
// on the task's connection and writes its rows, fields joined by the separator; a line
// "ERREUR texte" adds "texte" to the error list. The reception inserts each line of the file into
// reception_essai (fields split at the separator, the file's name kept); a line beginning with
// "ERREUR" goes to the error list, which is saved under "Fichier: " and the file's name when it
// holds more than that header. Both report each line; a gate makes them wait before the end
// until the test opens it or a stop is asked.

#include "data/KvPgDataBase.h"
#include "data/KvPgSql.h"
#include "shell/tasks/SaveRestore.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include <atomic>

struct TEssaiMoteur {
    // Closed: the engine waits after its last line (reporting) until opened or stopped.
    std::atomic<bool> Ouvert{true};
    std::atomic<bool> EnAttente{false};
    // The separators the engines were given, in order (read once the task has ended).
    QList<QChar> Separateurs;
    QStringList Fichiers;
};

class TMoteurEssai : public ISaveRestore {
public:
    TMoteurEssai(TEssaiMoteur &AEtat, TKvPgDataBase *ADb, QString AFichier, QStringList AScript,
                 QStringList *AErreurs, QString AErrFile)
        : FEtat(AEtat), FDb(ADb), FFichier(std::move(AFichier)), FScript(std::move(AScript)),
          FErreurs(AErreurs), FErrFile(std::move(AErrFile)) {}

    void SetSeparateurColonnes(QChar ASeparateur) override { FSep = ASeparateur; }
    void SetNotifyproc(TMyNotify ANotify) override { FNotify = std::move(ANotify); }
    qint64 LignesExportees() const override { return FLignes; }

    void Execute() override {
        FEtat.Separateurs << FSep;
        FEtat.Fichiers << QFileInfo(FFichier).fileName();
        if (FErreurs)
            Exporter();
        else
            Recevoir();
    }

private:
    bool Notifier(int ACur, int AMax) {
        bool stop = false;
        if (FNotify)
            FNotify(ACur, AMax, QString(), QString(), stop);
        return stop;
    }
    // Waits at the gate, reporting, until it opens or a stop is asked.
    bool Porte(int ACur, int AMax) {
        FEtat.EnAttente = !FEtat.Ouvert;
        while (!FEtat.Ouvert) {
            if (Notifier(ACur, AMax)) {
                FEtat.EnAttente = false;
                return true;
            }
            QThread::yieldCurrentThread();
        }
        FEtat.EnAttente = false;
        return false;
    }

    void Exporter() {
        FErreurs->append(QStringLiteral("Erreurs de l'exportation"));
        QFile f(FFichier);
        if (!f.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Écriture impossible : ") + FFichier);
        const int n = int(FScript.size());
        for (int i = 0; i < n; ++i) {
            const QString ligne = FScript[i].trimmed();
            if (Notifier(i + 1, n))
                return;
            if (ligne.isEmpty())
                continue;
            if (ligne.startsWith(QLatin1String("ERREUR "))) {
                FErreurs->append(ligne.mid(7));
                continue;
            }
            auto q = TKvPgSql::CreateRead(FDb, ligne);
            q->Execute();
            for (; !q->Eof(); q->Next()) {
                QStringList champs;
                for (int c = 0; c < q->FieldCount(); ++c)
                    champs << q->AsString(c);
                f.write((champs.join(FSep) + QStringLiteral("\r\n")).toUtf8());
                ++FLignes;
            }
            q->Close();
        }
        Porte(n, n);
    }

    void Recevoir() {
        QFile::remove(FErrFile);
        QStringList erreurs{QStringLiteral("Fichier: ") + FFichier};
        QFile f(FFichier);
        if (!f.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Lecture impossible : ") + FFichier);
        const QStringList lignes =
            QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        TKvPgTransaction tr(*FDb);
        for (int i = 0; i < lignes.size(); ++i) {
            if (Notifier(i + 1, int(lignes.size())))
                return;
            if (lignes[i].startsWith(QLatin1String("ERREUR"))) {
                erreurs << lignes[i];
                continue;
            }
            const QStringList champs = lignes[i].split(FSep);
            auto q = TKvPgSql::CreateWrite(FDb, QStringLiteral("insert into reception_essai (fichier, a, b) "
                                                               "values (:fichier, :a, :b)"));
            q->ParamByName(QStringLiteral("fichier"))->SetAsString(QFileInfo(FFichier).fileName());
            q->ParamByName(QStringLiteral("a"))->SetAsString(champs.value(0));
            q->ParamByName(QStringLiteral("b"))->SetAsString(champs.value(1));
            q->Execute();
        }
        tr.Commit();
        if (Porte(int(lignes.size()), int(lignes.size())))
            return;
        if (erreurs.size() > 1) {
            QFile e(FErrFile);
            if (e.open(QIODevice::WriteOnly))
                e.write((erreurs.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        }
    }

    TEssaiMoteur &FEtat;
    TKvPgDataBase *FDb;
    QString FFichier;
    QStringList FScript;
    QStringList *FErreurs;
    QString FErrFile;
    QChar FSep = QLatin1Char(';');
    qint64 FLignes = 0;
    TMyNotify FNotify;
};

// Installs the test engine's makers for the life of the object.
class TInstallationMoteurEssai {
public:
    explicit TInstallationMoteurEssai(TEssaiMoteur &AEtat) : FAvant(FabriqueSaveRestore()) {
        FabriqueSaveRestore().CreateSave = [&AEtat](TKvPgDataBase *ADb, const QString &AFichier,
                                                    const QStringList &AScript, QStringList &AErreurs) {
            return std::make_unique<TMoteurEssai>(AEtat, ADb, AFichier, AScript, &AErreurs, QString());
        };
        FabriqueSaveRestore().CreateRestore = [&AEtat](TKvPgDataBase *ADb, const QString &AFichier,
                                                       const QString &AErrFile) {
            return std::make_unique<TMoteurEssai>(AEtat, ADb, AFichier, QStringList(), nullptr, AErrFile);
        };
    }
    ~TInstallationMoteurEssai() { FabriqueSaveRestore() = FAvant; }

private:
    TFabriqueSaveRestore FAvant;
};
