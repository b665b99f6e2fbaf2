#pragma once
// The posting-model settings page: one model of comptapiecesmodel (label, document category,
// journal, active flag) with its ordered rules, each giving entry lines for the document, for each
// article line or for each VAT breakdown, with the sources of its account and auxiliary account,
// its side and its amount formula. The page edits the model in memory and writes it in one call of
// compta_enregistrer_modele under the version token it was read with; the server checks formulas
// and lists the variables of a scope. A new model may start from a type of the model library
// through the assistant; a model is never deleted here, only switched off.

#include "framework/FrBaseFiche.h"
#include "framework/InfoParams.h"
#include "platform/Guid.h"
#include "platform/JsonFull.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QListWidget;
class QPushButton;
class TKvCheckBox;
class TKvComboBox;
class TKvMemo;
class TKvTextEdit;
class TLayoutGroup;
class Tkv7PopupEditComptable;

// One rule as the page holds it: every field but the id is the text the page shows or stores.
struct TComptaRegleModele {
    TGUID Id; // empty for a rule added since the last load
    QString Libelle;
    QString Portee;
    QString SourceCompte;
    QString Compte;
    QString SourceAuxiliaire;
    QString Auxiliaire;
    QString Sens;
    QString Formule;
};

class TFicheComptaModeleInfoParams : public TCustomInfoParams {
public:
    explicit TFicheComptaModeleInfoParams(IInfoParamsFrame *aFrame = nullptr) : TCustomInfoParams(aFrame) {}
};

class TFrKvFicheComptaModele : public TFrBaseFiche {
public:
    // The four coded combos: captions and the stored codes, position for position.
    static const QStringList &ItemsPortee();
    static const QStringList &CodesPortee();
    static const QStringList &ItemsSourceCompte();
    static const QStringList &CodesSourceCompte();
    static const QStringList &ItemsSourceAuxiliaire();
    static const QStringList &CodesSourceAuxiliaire();
    static const QStringList &ItemsSens();
    static const QStringList &CodesSens();

    explicit TFrKvFicheComptaModele(QWidget *aOwner);
    ~TFrKvFicheComptaModele() override;

    void CreateFrame() override;
    void Actualiser(const TGUID &AId) override;
    using TFrBaseFiche::Actualiser;
    bool SauverFiche() override;
    QString GetTitleNode() override;
    bool isEmpty() const override;
    void BoutonCancel(TCloseAction &Action) override;

    // Handlers (public for the tests, which act as the user does).
    void ListeLignesClick(int AIndex);
    void btAjouterClick();
    void btRetirerClick();
    // ASender: "Monter" or "Descendre".
    void DeplacerClick(QObject *ASender);
    void PorteeChange();
    void SourceChange();
    void btVerifierClick();
    void btPrevisualiserClick();
    void btAssistantClick();

    // The rules array as the save sends it.
    TJsonValue ReglesJson() const;

    const TGUID &Id() const { return FId; }
    const QString &Version() const { return FVersion; }
    const QList<TComptaRegleModele> &Regles() const { return FRegles; }
    const QList<TGUID> &Categories() const { return FCategories; }
    const QList<TGUID> &Journaux() const { return FJournaux; }
    int Selection() const { return FSelection; }

    TKvTextEdit *Libelle() const { return FLibelle; }
    TKvComboBox *Categorie() const { return FCategorie; }
    TKvComboBox *Journal() const { return FJournal; }
    TKvCheckBox *Actif() const { return FActif; }
    QListWidget *ListeLignes() const { return FListeLignes; }
    TLayoutGroup *GroupeRegle() const { return FGrpRegle; }
    TKvTextEdit *LibelleLigne() const { return FLibelleLigne; }
    TKvComboBox *Portee() const { return FPortee; }
    TKvComboBox *SourceCompte() const { return FSourceCompte; }
    Tkv7PopupEditComptable *Compte() const { return FCompte; }
    TKvComboBox *SourceAuxiliaire() const { return FSourceAuxiliaire; }
    TKvTextEdit *Auxiliaire() const { return FAuxiliaire; }
    TKvComboBox *Sens() const { return FSens; }
    TKvMemo *Formule() const { return FFormule; }
    TKvMemo *Variables() const { return FVariables; }
    QPushButton *BtAjouter() const { return FBtAjouter; }
    QPushButton *BtRetirer() const { return FBtRetirer; }
    QPushButton *BtMonter() const { return FBtMonter; }
    QPushButton *BtDescendre() const { return FBtDescendre; }
    QPushButton *BtVerifier() const { return FBtVerifier; }
    QPushButton *BtPrevisualiser() const { return FBtPrevisualiser; }
    QPushButton *BtAssistant() const { return FBtAssistant; }

private:
    void Construire();
    static void RemplirCombo(TKvComboBox *ACombo, QList<TGUID> &AIds, const QString &ASql);
    void ChargerListes();
    void MemoriserRegle();
    void AfficherListe();
    void SelectionnerRegle(int AIndex);
    void ChargerVariables();
    void AppliquerSources();
    static QString CodeDe(const TKvComboBox *ACombo, const QStringList &ACodes);
    static void ChoisirCode(TKvComboBox *ACombo, const QStringList &ACodes, const QString &ACode);
    static void ChoisirId(TKvComboBox *ACombo, const QList<TGUID> &AIds, const TGUID &AId);

    TGUID FId;
    QString FVersion;
    QList<TComptaRegleModele> FRegles;
    QList<TGUID> FCategories;
    QList<TGUID> FJournaux;
    int FSelection = -1;

    TKvTextEdit *FLibelle = nullptr;
    TKvComboBox *FCategorie = nullptr;
    TKvComboBox *FJournal = nullptr;
    TKvCheckBox *FActif = nullptr;
    QListWidget *FListeLignes = nullptr;
    TLayoutGroup *FGrpRegle = nullptr;
    TKvTextEdit *FLibelleLigne = nullptr;
    TKvComboBox *FPortee = nullptr;
    TKvComboBox *FSourceCompte = nullptr;
    Tkv7PopupEditComptable *FCompte = nullptr;
    TKvComboBox *FSourceAuxiliaire = nullptr;
    TKvTextEdit *FAuxiliaire = nullptr;
    TKvComboBox *FSens = nullptr;
    TKvMemo *FFormule = nullptr;
    TKvMemo *FVariables = nullptr;
    QPushButton *FBtAjouter = nullptr;
    QPushButton *FBtRetirer = nullptr;
    QPushButton *FBtMonter = nullptr;
    QPushButton *FBtDescendre = nullptr;
    QPushButton *FBtVerifier = nullptr;
    QPushButton *FBtPrevisualiser = nullptr;
    QPushButton *FBtAssistant = nullptr;
};
