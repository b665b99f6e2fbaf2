#pragma once
// The computation of a document's article lines and of its header totals, as plain values: the
// lines module maps its dataset rows to TLigneCalcul records and back, fills one
// TContexteCalcul from the category, the header and the window's parameters, and lets
// TCalculDocument compute. Nothing here touches widgets or datasets; the only reads of the
// database are the client discount (GetRemise) and the charges of a document
// (TCalCulDistribCharge::CalculChargesSql). Amounts keep full double precision and no stored field
// ever receives an infinity or a NaN: every division is guarded.

#include "data/KvDomainEntities.h"
#include "framework/documents/CatFactureInfo.h"
#include "platform/Guid.h"

#include <cstdint>
#include <functional>
#include <vector>

class TCalCulDistribCharge;

// One article line: the inputs the user or the article insertion gives, and the fields the
// computation derives from them. A NULL number of the row reads as 0.
//
// The layout follows the passes over many lines: a document of 10 000 lines does not stay in the
// processor's caches, so each pass should read as few cache lines per line as it can. The record
// starts on a cache line. The first holds what the passes before the lines (the foreign-currency
// value of an import file, the charge totals) and the freight-dependent totals read; the next two
// the rest of what the totals read; then what the line computation reads and writes besides; the
// fields only the insertion, the stock figures and the quantity split use come last.
struct alignas(64) TLigneCalcul {
    // Read before the lines, and by the freight-dependent totals.
    int16_t typeart = 0; // article type: whether it moves stock, whether it is a charge
    double quantite = 0; // quantite + quantgratuite is the moved quantity
    double puadevise = 0, remise = 0, taxe = 0, taxeuniq = 0;
    double prixuht = 0, tva = 0;
    // Read by the other totals.
    double montantcharge = 0, totalrem = 0, marge = 0;
    double totaltaxepoids = 0, totaltaxevolume = 0, totaltaxeunip = 0, totaltaxeuniq = 0;
    double taxeunip = 0;
    double poids = 0, volume = 0;
    double cump = 0, cuachat = 0, puachat = 0;
    double montantht = 0;

    // Read or written by the line computation as well.
    TGUID codeart_id; // empty: a line without article, never computed
    double quantgratuite = 0;
    double longueur = 0, largeur = 0, hauteur = 0, nombre = 0;
    double taxepoids = 0, taxevolume = 0;
    double totalpoids = 0, totalvolume = 0;
    double totaltva = 0, totaltaxe = 0, montanttc = 0, puttc = 0, puvcarton = 0;
    double qutcarton = 0, thtdevise = 0, chargeglobale = 0, cuadinar = 0, margep = 0;

    // Used by the quantity split, the VAT choice, linked orders and the previous period only.
    double qutgratuite = 0; // units per free unit (0: none)
    double qutsachet = 0, qutpalette = 0;
    double quantcarton = 0, quantsachet = 0, quantpalette = 0, quantunite = 0;
    TGUID codetva_id;
    double qcomold = 0, qlivold = 0, quntcomm = 0, quntlivree = 0, quntrest = 0;
    double stockprec = 0, valeurprec = 0, stockdiff = 0, valeurdiff = 0;
    // The composition a production line comes from, and the line's quantity in it.
    TGUID codefactartcompos_id;
    double compquantite = 0;
};

// One VAT category as the lines module caches them (ordered by rate, then name).
struct TCatTvaLigne {
    TGUID Code;
    double Taux = 0;
};

// The switches and rights of the document category that the computation reads, taken once from
// the category object (De) and kept while the document is open. The kind flags are fixed at
// construction from the kind, so a record can never hold a kind with the flags of another.
class TCategorieCalcul {
public:
    explicit TCategorieCalcul(int32_t ATypex = 0);
    // The values of a loaded category (its discount record included: take them again after the
    // category's GetInfoRemise).
    static TCategorieCalcul De(const TCategorieFacture &ACat);

    int32_t Typex() const { return FTypex; }
    // Kind sets of the computation.
    bool KindHT() const { return FHT; }
    bool KindRemiseArt() const { return FRemiseArt; }
    bool KindTva() const { return FTva; }
    bool KindTaxeUnit() const { return FTaxeUnit; }
    bool KindCommande() const { return FCommande; }
    bool SupportMontant() const { return FHT; }
    // Article discount offered: a discount mode and a kind that takes it.
    bool SupportRemiseArt() const { return ModeRemise != -1 && FRemiseArt; }
    bool canCalcultRemiseArt() const { return SupportRemiseArt() && !CatPayRemRec.Code.IsEmpty(); }
    // Taxes per unit counted: import files always, other unit-tax kinds by the tax switch.
    bool CompteTaxesUnit() const { return FTaxeUnit && (FTypex == 5 || Flgtaxe); }
    bool CanShowMarges() const { return AffMarge && FMarge && Flgmarge && FStock; }

    int32_t ModeRemise = -1;
    TCatPayRemRec CatPayRemRec;
    bool Flgtva = false;
    bool Flgtaxe = false;
    bool Flgmarge = false;
    int32_t Typemarge = 0;
    bool AffMarge = false;  // the group may see margins
    bool ModifPrix = false; // the group may change prices

private:
    int32_t FTypex = 0;
    bool FHT = false, FRemiseArt = false, FTva = false, FTaxeUnit = false, FMarge = false, FStock = false,
         FCommande = false;
};

// The header amounts the totals write (and some read back: the stored stamp, the global
// discount, the paid amount and the cash handed over).
struct TMontantsEntete {
    double montantht = 0, remise = 0, tva = 0, taxe = 0, timbre = 0;
    double autrechargeht = 0, d3ht = 0, transitht = 0, autrechargetva = 0, d3tva = 0, transittva = 0;
    double ttc = 0, totaldevise = 0, montantpaye = 0, monaieversee = 0, monaierendue = 0;
};

// What the header module answers for the totals. Each receives the header amounts as they stand
// at that point of the pass. The defaults describe a header without payment mode: the global
// discount and the cash as stored, no stamp, the paid amount kept, change never negative.
struct TRappelsEntete {
    std::function<double(const TMontantsEntete &)> GetTotalRemise = [](const TMontantsEntete &e) {
        return e.remise;
    };
    // The stamp duty of a net amount before stamp.
    std::function<double(double, const TMontantsEntete &)> calculTimbre =
        [](double, const TMontantsEntete &) { return 0.0; };
    // Forgets that the user typed the stamp (the computed one differs from it).
    std::function<void()> OublierTimbreSaisi = [] {};
    std::function<double(const TMontantsEntete &)> calculMontantPaye = [](const TMontantsEntete &e) {
        return e.montantpaye;
    };
    std::function<double(const TMontantsEntete &)> calculMonaieVerse = [](const TMontantsEntete &e) {
        return e.monaieversee;
    };
    std::function<double(const TMontantsEntete &)> calculMonaieRendue = [](const TMontantsEntete &e) {
        return e.monaieversee >= e.ttc ? e.monaieversee - e.ttc : 0.0;
    };
};

// Everything a line's computation reads besides the line itself.
struct TContexteCalcul {
    TCategorieCalcul Categorie;
    // header values
    double D3COURS = 0;   // exchange rate of an import file
    double TRANSPORT = 0; // freight in foreign currency of an import file
    TGUID codecli_id;
    // the window's parameters
    int32_t TypeX = 0;
    TGUID CatBCommand; // order-to-delivery link category; empty: no linked orders
    bool Caissier = false;
    // the document kind, or minus the kind for consumption lines of production documents
    int32_t TypeListfact = 0;
    TGUID FPeriodePrecStock;                 // initial-stock documents: the previous period
    TCalCulDistribCharge *Charges = nullptr; // documents that carry linked charges
    // Installed by the production editor: may change a line's price before its amounts.
    std::function<void(TLigneCalcul &)> doCalCulprixPreoduit;
    // Article kinds; by default the dossier's registry answers.
    std::function<bool(int32_t)> IsTypeArtStockable;
    std::function<bool(int32_t)> IsTypeArtCharge;
    TRappelsEntete Entete;

    TContexteCalcul();
};

// What the grid may let the user type on a line after its computation. Applique* false: the
// computation says nothing about those columns (no article, cashier mode, no article discount).
struct TEditionLigne {
    bool QuantiteDirecte = true; // no article, or no length: the quantity may be typed
    bool AppliqueQuantites = false;
    bool QuantitesEditables = false; // quantity, units, cartons, sachets, pallets
    bool AppliqueRemise = false;
    bool RemiseEditable = false; // discount and discount amount
};

// The VAT category of a code or, failing that, of a rate compared to 1/10 000.
bool TrouverCatTva(const std::vector<TCatTvaLigne> &ACats, const TGUID &ACodeTva, double ATaux, TGUID &ACode,
                   double &ATauxCat);

// The computation of one document's lines and totals over the lines it is given.
class TCalculDocument {
public:
    TCalculDocument(TContexteCalcul &AContexte, std::vector<TLigneCalcul> &ALignes);
    TCalculDocument(const TCalculDocument &) = delete;
    TCalculDocument &operator=(const TCalculDocument &) = delete;

    TContexteCalcul &Contexte() { return FCtx; }
    const TContexteCalcul &Contexte() const { return FCtx; }
    std::vector<TLigneCalcul> &Lignes() { return FLignes; }
    const std::vector<TLigneCalcul> &Lignes() const { return FLignes; }

    // One line.
    TEditionLigne calculHorizontal(TLigneCalcul &L);
    double SetQuantite(TLigneCalcul &L, double val, bool isOnlyQuantie, bool DoCalcul);
    double GetThtR(const TLigneCalcul &L) const;
    double GetThtRDevise(const TLigneCalcul &L) const;
    double GetTotalRemiseArt(const TLigneCalcul &L) const;
    double GetTotalTva(const TLigneCalcul &L) const;
    double GetTaxe(const TLigneCalcul &L, bool FlgTaxeUp) const;
    double GetTaxeTTc(const TLigneCalcul &L) const;
    double GetPrixAchat(const TLigneCalcul &L) const;
    void ActualiseMarge(TLigneCalcul &L) const;
    // The client discount of the line's article (reads cliartpayrem when the record asks).
    double GetRemise(const TLigneCalcul &L) const;
    void SetLigneTva(const std::vector<TCatTvaLigne> &ACats, TLigneCalcul &L, const TGUID &ACodeTva,
                     double ATaux) const;

    // Every line.
    void ActualiseRemise();
    void CalculerPrixAChat();
    // Recomputes every line (the charges' line totals first); the stock figures are the lines
    // module's.
    void calculVertical();
    // calculVertical, then CalCulMontantTotaux, touching each line once: each line's share of the
    // totals is added as soon as the line is computed. (On an import file whose freight share
    // changed during the pass, the totals are read again after it, with the final shares.)
    void calculVertical(TCalCulTotaux &ainfo, TMontantsEntete &AEntete);
    void CalculInfoTotaux(TCalCulTotaux *pinfo) const;
    void CalCulMontantTotaux(TCalCulTotaux &ainfo, TMontantsEntete &AEntete) const;
    double calculTotalTva(double atotaltva, double amontant, const TMontantsEntete &AEntete) const;
    double calculTotalTaxe(double atotaltaxe) const;
    void ActualiseTTCVert();

    bool EstStockable(const TLigneCalcul &L) const { return FCtx.IsTypeArtStockable(L.typeart); }
    bool EstCharge(const TLigneCalcul &L) const { return FCtx.IsTypeArtCharge(L.typeart); }

    // A pass over all lines reads the gross foreign-currency value of the document once: while
    // an instance lives, GetThtRDevise uses the value read when it was made (kept up to date by
    // calculHorizontal when it changes a line's quantity).
    class TPasse {
    public:
        // APrevoir: also work out the value the document will have once the pass has computed its
        // lines (see FSommePrevue).
        explicit TPasse(const TCalculDocument &ADoc, bool APrevoir = false);
        ~TPasse();
        TPasse(const TPasse &) = delete;
        TPasse &operator=(const TPasse &) = delete;

    private:
        const TCalculDocument &FDoc;
        bool FOuverte;
    };

private:
    // What one line adds to the sums of the document.
    struct TSommation {
        // ASommeFinale: the freight-dependent sums take the value foreseen for the end of the pass.
        TSommation(const TCalculDocument &ADoc, bool ASommeFinale);
        void Ajouter(TCalCulTotaux &ainfo, const TLigneCalcul &l) const;
        const TCalculDocument &Doc;
        bool Taxes, RemiseArt, Marges, Import, SommeFinale;
    };
    // The header amounts from the document's sums.
    void MontantsEntete(TCalCulTotaux &ainfo, TMontantsEntete &AEntete) const;
    double SommeDevise() const;
    static double ValeurDevise(const TLigneCalcul &L) { return L.quantite * L.puadevise; }
    // The net foreign value of an import line, its freight share taken on the sum ASomme.
    double ThtRDevise(const TLigneCalcul &L, double ASomme) const;
    // The customs taxes of an import line of net foreign value ADevise.
    static double TaxeDevise(const TLigneCalcul &L, double ADevise, bool FlgTaxeUp);

    TContexteCalcul &FCtx;
    std::vector<TLigneCalcul> &FLignes;
    mutable bool FEnPasse = false;
    mutable double FSommeDevise = 0;
    // A line's foreign-currency value changed during the current pass.
    mutable bool FSommeDeviseChangee = false;
    // The foreign-currency value the document will have at the end of the pass, worked out when it
    // opened from the quantities the dimensions will give (only when nothing else may change a
    // line during the pass): the sums read after the lines need not read them all again.
    mutable bool FSommePrevue = false;
    mutable double FSommeFinale = 0;
    mutable std::vector<double> FEcartsPrevus; // the changes, in line order
};
