#pragma once
// Many documents made draft pieces in one server call: the user picks a posting model (the only
// active one is picked for them; a caller may fix it), lists the model's documents of the
// exercise (by default those without a piece), ticks some and generates their drafts. Every
// document gets a line of the report: created, already posted and kept, or in error with the
// server's reason; the drafts are validated elsewhere.

#include "accounting/ComptaLots.h"
#include "accounting/FoComptaOuverture.h"
#include "accounting/FrComptaListeBase.h"

#include <QtCore/QList>

class QLabel;
class QPushButton;
class TKvComboBox;
class TKvMemo;
class TKvTextEdit;

class TFrComptaGenerationLot : public TFrComptaListeBase {
    Q_OBJECT
public:
    explicit TFrComptaGenerationLot(QWidget *AOwner);
    ~TFrComptaGenerationLot() override;

    // By value: the frame's own fields may be passed.
    void Initialiser(TGUID AModele, TGUID APeriode, QString ALibelleModele);
    void Initialiser(const TGUID &APeriode, const QString &AVue) override;

    // Handlers (each raises its refusals; the controls show them in an error box).
    void ModeleChange();
    void ChargerDocuments();
    void Generer();
    void GrilleCellDblClick(int ARecord);

    void Actualiser(const TGUID &AId) override;
    void StockerFiltres(bool ARestore) override;
    // The list is read-only; its filters stay for typing.
    void AppliquerLectureSeule(bool Value) override;
    QString GetTitleNode() override;

    ComptaLots::TOuvertures Ouvertures = ComptaLots::OuverturesParDefaut();

    const TGUID &Modele() const { return FModele; }
    const QString &LibelleModele() const { return FLibelleModele; }
    const QList<TGUID> &Modeles() const { return FModeles; }
    // The ticked documents, each once.
    QList<TGUID> DocumentsCoches();

    TKvComboBox *ChoixModele() const { return FChoixModele; }
    TKvComboBox *ChoixFiltre() const { return FChoixFiltre; }
    TKvTextEdit *Recherche() const { return FRecherche; }
    QLabel *Titre() const { return FTitre; }
    QLabel *Etat() const { return FEtat; }
    QPushButton *BtGenerer() const { return FBtGenerer; }
    TKvMemo *Resultat() const { return FResultat; }

protected:
    bool ResoudPeriode() const override { return false; }
    void InitialiserListe() override;
    QStringList TextesRecherche() const override;
    bool ViderSqlSurErreur() const override { return true; }
    void AfficherStatut(const QString &ATexte) override;
    void ApresChargement() override;
    void AppliquerDroitsActions() override;

private:
    void Construire();
    void ChargerModeles(const TGUID &AModele, const QString &ALibelle);
    TGUID PeriodeFenetre() const;

    TGUID FModele;
    QString FLibelleModele;
    QList<TGUID> FModeles;
    bool FMajModele = false;
    // What the caller gave to Initialiser.
    TGUID FModeleDonne;
    QString FLibelleDonne;

    TKvComboBox *FChoixModele = nullptr;
    TKvComboBox *FChoixFiltre = nullptr;
    TKvTextEdit *FRecherche = nullptr;
    QLabel *FTitre = nullptr;
    QLabel *FEtat = nullptr;
    QPushButton *FBtGenerer = nullptr;
    TKvMemo *FResultat = nullptr;
};

// The window: caption "Comptabilité — génération par lot", 1240 × 760; a tab of its own, or modal
// and centred with a model fixed by the caller.
class TFoComptaGenerationLot : public TFoComptaBase {
public:
    explicit TFoComptaGenerationLot(QWidget *AOwner = nullptr);
    TFrBaseFicheClass GetFrameClass(const TCustomInfoParams *) override;
    TFrComptaGenerationLot *Generation() const;

    // A new tab on APeriode (empty: the session's).
    static void Ouvrir(const TGUID &APeriode);
    // Modal, on the model AModele, which cannot be changed; returns when the window is closed.
    static int Executer(QWidget *AOwner, const TGUID &AModele, const TGUID &APeriode,
                        const QString &ALibelleModele);

protected:
    void FormShow() override;
};
