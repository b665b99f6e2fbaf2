#pragma once
// TKvModuleFacture: the header of the one document an editor shows. It holds the header row of
// the view v_facture_complete, the document's third party, the copy-paste links that wait to be
// saved with the document and its history; it starts a new document with its defaults (store,
// tariff, payment mode, sales representative, number preview) or loads an existing one, keeps
// the row version for the check at saving time, pastes source documents into the header, and
// computes the footer amounts the totals need (stamp duty, paid amount, change). It has no
// widgets: the document frame is reached only through the parameters' frame interface.

#include "data/KvDomainEntities.h"
#include "platform/DateTime.h"
#include "platform/Guid.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class TCategorieFacture;
class TDataSet;
class TDocInfoParams;
class TKvPgDataSet;

// Which footer amounts the user typed rather than let the totals compute.
struct TInfoChampsCalculeOuSaisie {
    bool FSaisieremiseP = false;    // discount entered as a percentage
    bool FSaisieremiseV = false;    // discount entered as an amount
    bool FSaisieTimbre = false;     // stamp duty typed
    bool FSaisiePaye = false;       // paid amount typed
    double FmontantpayeSaisie = 0;  // the typed paid amount
    bool FSaisieMonaiVerse = false; // cash handed over typed
};

// The payment mode of a document, read from REGLEMENT. A mode with a treasury account is paid at
// once and carries a paid amount; a mode without one is a payment on credit.
class TGestionModeReglement {
public:
    explicit TGestionModeReglement(TCategorieFacture *ACatInfo) : FcatInfo(ACatInfo) {}

    const TGUID &CodeReglement() const { return FcodeRegl; }
    // Reads the mode; an empty GUID or a mode not found leaves every value cleared.
    void SetCodeReglement(const TGUID &v);
    // The mode of a new document that neither its parameters nor its third party name: the
    // dossier's default mode, else the first by name (a document other than a payment: the first
    // without a treasury account); the empty GUID when there is none.
    TGUID DefaultReglement() const;
    bool NotATerme() const { return !codecompte.IsEmpty(); }
    bool SupportMontantPaye() const { return !codecompte.IsEmpty(); }
    TCategorieFacture *CatInfo() const { return FcatInfo; }

    QString Modereglement;
    QString libelle;
    bool Especes = false;
    TGUID codecompte; // the treasury account the mode pays into
    int32_t catcomptecli = 0;
    bool encaisse = false;

private:
    TGUID FcodeRegl;
    TCategorieFacture *FcatInfo; // not owned
};

// The four texts that name the pasted source documents in the header: the numbers, the numbers
// with their dates, the order numbers and the order numbers with their dates. A value is added
// once: an item equal to it is already there (a number that merely contains it is another one).
struct TTextesLiaison {
    QStringList numeros, numerosDates, commandes, commandesDates;
};
TTextesLiaison TextesLiaison(const TInfoLiaisonDocList &ADocs);
// The text a header column receives: the items with dates, or without them when that text would
// pass 1024 characters; empty when there is nothing to write.
QString TexteLiaison(const QStringList &ASimple, const QStringList &AAvecDates);

// True when a document dated ADateFact falls before the lock limit: the end (23:59:59.999) of the
// server's day AServeur minus AIntervalle days. An interval of 0 or less locks nothing.
bool DateHorsIntervalVerrou(TDateTime AServeur, int32_t AIntervalle, TDateTime ADateFact);

// The header columns of the view, in the dataset's order, and the insert and update texts made
// from them (laid out over CR LF lines).
const QStringList &ColonnesEnteteFacture();
QString FactureInsertSQL();
QString FactureUpdateSQL();

class TKvModuleFacture : public QObject {
public:
    explicit TKvModuleFacture(QObject *AOwner = nullptr);
    ~TKvModuleFacture() override;

    // The datasets.
    TKvPgDataSet *Client() const { return FClient.get(); }
    TKvPgDataSet *Facture() const { return FFacture.get(); }
    TKvPgDataSet *lienfactColle() const { return FlienfactColle.get(); }
    TKvPgDataSet *JournalDoc() const { return FJournalDoc.get(); }

    TCategorieFacture *CatInfo() const;
    TGUID GetGuidField(const TDataSet *ADataSet, const QString &AFieldName) const;
    void SetGuidField(TDataSet *ADataSet, const QString &AFieldName, const TGUID &AGUID);

    // Virtual operations.
    virtual void updateDocModule() {}
    // Pastes the documents of the parameters' Codefacts; true when at least one was pasted.
    virtual bool ImporterDoc();
    // Writes the numbers of the pasted documents into designation and bondecommande.
    virtual void AddLiaisonToDoc();
    // Whether the document date is past the category's lock interval.
    virtual bool CheckIntervalVerrou();

    // Opening a document.
    void AddDoc();
    // Raises "Document introuvable" when the view gives no row; the version messages come first.
    void EditDoc();
    void GetInfoClient(const TGUID &ACodeCli, const TGUID &ACodeRep);
    TGUID GetCommercial(const TGUID &Codecli);
    void getInfoModeRegl(bool Achange);
    void LoadJournal(const TGUID &ACodeFact);

    // Versions, numbers, dates.
    void LireVersionDoc(const TGUID &ACodeFact);
    // Inside the saving transaction.
    void CheckVersionDoc(const TGUID &ACodeFact);
    bool IsNumfactUnique();
    void AjusterNumDoc();
    TDateTime GetServeurDate();
    TGUID GetEspeceReglement();
    void delDocEdit() { CodeEditDoc = TGUID(); }
    void checkDocDejaOuvert() { flgDejaOuvert = false; }
    bool IstypeLiaisonComLiv() const;
    bool SupportMark() const { return FonSupportMark ? FonSupportMark() : false; }
    bool SupportQutComm() const { return FonSupportQutComm ? FonSupportQutComm() : false; }

    // Footer amounts.
    double GetTotalRemise() const;
    double calculTimbre(double val);
    double calculMontantPaye(bool orignal = false);
    double calculMonaieVerse() const;
    double calculMonaieRendue() const;
    void appliquerRemise(bool flgCli, const std::function<void(bool)> &AcutualiseRemise);

    // Pasting.
    void AddInfoLiaisonToDoc(const TInfoLiaisonDoc &AInfo);
    TGUID GetcatBCommande(const TGUID &Acodefact);

    // Public fields.
    bool FautoNumfact = true;
    TDocInfoParams *infoparams = nullptr; // not owned
    TInfoChampsCalculeOuSaisie FSaisieChamps;
    std::unique_ptr<TGestionModeReglement> FGestionModeRegl;
    std::unique_ptr<TInfoLiaisonDocList> FLiaisonDocs;
    std::function<bool()> FonSupportMark;
    std::function<bool()> FonSupportQutComm;
    bool FVerrouChanged = false;
    QString FVersionDoc;
    TGUID CodeEditDoc;
    bool flgDejaOuvert = false;

private:
    // The header row in edit mode (from browsing).
    void EditerEntete();
    // The third party's row when Client holds the parameters' third party.
    bool ClientCourant() const;
    // Opens lienfactColle on the links of ADoc unless it already is.
    void OuvrirLiensColle(const TGUID &ADoc);
    // A header row is loaded or being appended.
    bool EnteteChargee() const;
    int32_t TypeDocument() const;

    std::unique_ptr<TKvPgDataSet> FClient;
    std::unique_ptr<TKvPgDataSet> FFacture;
    std::unique_ptr<TKvPgDataSet> FlienfactColle;
    std::unique_ptr<TKvPgDataSet> FJournalDoc;
    TGUID FLiensColleDoc; // the document lienfactColle is open on
};
