#pragma once
// The year-end closing window: closes the open exercise of the dossier and opens the next one,
// with stocks and balances carried forward, either in the same database (the dossier's
// cloture_exercice run as a background task; the program is then restarted) or into a new
// database on the same server (made, filled with a copy of the dossier, given the users' login
// roles, closed and purged there by cloture_nouvelle_base, then registered as a new dossier).
//
// Either mode is all or nothing: the same-dossier closing is one statement; in the new-database
// mode the current dossier is never written, and a database this run made is dropped again when
// a later step fails. Nothing starts while an update task that would refuse to start runs.

#include "framework/FoBase.h"
#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "shell/tasks/Taches.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <functional>

class QLabel;
class QPushButton;
class QRadioButton;
class TKvDateEdit;
class TKvMemo;
class TKvTextEdit;
class TLayoutItem;

class TFrKVClotureDossier : public TFrBaseFiche {
public:
    explicit TFrKVClotureDossier(QWidget *aOwner);
    ~TFrKVClotureDossier() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &) override {}
    using TFrBaseFiche::Actualiser;
    void BoutonCancel(TCloseAction &Action) override;

    // Handlers.
    void rgcreationHardClick();
    void DtDateDebutExercicePropertiesEditValueChanged();
    void teNouvellePeriodePropertiesEditValueChanged();
    void teDossierPropertiesEditValueChanged();
    void btExecureClick();
    void btredemmarrerClick();
    void btQuitterClick();

    // The two modes, with the trimmed name of the new exercise.
    void ClotureMemeDossier(const QString &ANom);
    void ClotureNouvelleBase(const QString &ANom);

    // The values both closing functions take, by position: the name, and the start as
    // "yyyy-mm-dd hh:nn:ss".
    static TArrayVariant ValeursCloture(const QString &ANom, const QDateTime &ADebut);
    // The proposals: the default start for a day, the exercise name of a start, and a dossier or
    // database name for a year (its trailing digits replaced by the year).
    static QDate DebutPropose(const QDate &AAujourdhui);
    static QString NomExercicePropose(const QDate &ADebut);
    static QString NomAvecAnnee(const QString &ANom, int AAnnee);

    // What the window takes today from (the system date when unset), and how the program
    // starts again (its own executable, no argument and no shell, when unset). Tests set them.
    static void SetAujourdhui(std::function<QDate()> AAujourdhui);
    static void SetRedemarrage(std::function<void(const QString &AProgramme)> ARedemarrage);

    QRadioButton *rgCreationSoft() const { return FrgCreationSoft; }
    QRadioButton *rgcreationHard() const { return FrgcreationHard; }
    QLabel *lbExercice() const { return FlbExercice; }
    TKvDateEdit *DtDateDebutExercice() const { return FDtDateDebutExercice; }
    TKvTextEdit *teNouvellePeriode() const { return FteNouvellePeriode; }
    TKvTextEdit *teDossier() const { return FteDossier; }
    TKvTextEdit *teBase() const { return FteBase; }
    TKvMemo *logs() const { return Flogs; }
    QPushButton *btExecure() const { return FbtExecure; }
    QPushButton *btredemmarrer() const { return Fbtredemmarrer; }
    QPushButton *btQuitter() const { return FbtQuitter; }
    TLayoutItem *itmDossier() const { return FitmDossier; }
    TLayoutItem *itmBase() const { return FitmBase; }
    TLayoutItem *itmbtredemarre() const { return Fitmbtredemarre; }
    bool ExerciceOuvert() const { return FExerciceOuvert; }
    bool EnCours() const { return FEnCours; }
    QStringList LignesLog() const;

private:
    void Construire();
    void ProposerNomPeriode();
    void ProposerNomsDossier();
    void Log(const QString &ALigne);
    // Whether an update task that would refuse this start runs; says so when it does.
    bool TacheRefusee(bool ANouvelleBase);
    void EtatFinal(bool ASucces);
    void FinMemeDossier(bool ASucces);
    // The new-database mode after a failure past the checks: drops what this run made.
    void EchecNouvelleBase(const QString &ABase, const QString &AChemin);
    QDateTime Debut() const;

    QRadioButton *FrgCreationSoft = nullptr;
    QRadioButton *FrgcreationHard = nullptr;
    QLabel *FlbExercice = nullptr;
    TKvDateEdit *FDtDateDebutExercice = nullptr;
    TKvTextEdit *FteNouvellePeriode = nullptr;
    TKvTextEdit *FteDossier = nullptr;
    TKvTextEdit *FteBase = nullptr;
    TKvMemo *Flogs = nullptr;
    QPushButton *FbtExecure = nullptr;
    QPushButton *Fbtredemmarrer = nullptr;
    QPushButton *FbtQuitter = nullptr;
    TLayoutItem *FitmDossier = nullptr;
    TLayoutItem *FitmBase = nullptr;
    TLayoutItem *Fitmbtredemarre = nullptr;
    QString FLibelleExercice;
    bool FNomPeriodeChanged = false;
    bool FNomDossierChanged = false;
    bool FExerciceOuvert = false;
    bool FEnCours = false;
    bool FNouvelleBaseEnCours = false;
};

class TFoKvClotureDossier : public TFoBase {
public:
    explicit TFoKvClotureDossier(QWidget *aOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *aInfo) override;
};
