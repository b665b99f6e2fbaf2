// The document totals of the lines module: the engine's sums turned into the header's amounts,
// the header module answering for the discount, the stamp duty, the paid amount and the cash.

#include "data/KvPgDataSet.h"
#include "documents/LigneChamps.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/ModuleFacture.h"

namespace {

// The header columns the totals write, with the member of the header amounts each one receives.
struct TColonneMontant {
    const char *Nom;
    double TMontantsEntete::*Membre;
};
constexpr TColonneMontant ColonnesMontants[] = {
    {"MONTANTHT", &TMontantsEntete::montantht},
    {"REMISE", &TMontantsEntete::remise},
    {"TVA", &TMontantsEntete::tva},
    {"TAXE", &TMontantsEntete::taxe},
    {"TIMBRE", &TMontantsEntete::timbre},
    {"AUTRECHARGEHT", &TMontantsEntete::autrechargeht},
    {"D3HT", &TMontantsEntete::d3ht},
    {"TRANSITTHT", &TMontantsEntete::transitht},
    {"AUTRECHARGETVA", &TMontantsEntete::autrechargetva},
    {"D3TVA", &TMontantsEntete::d3tva},
    {"TRANSITTVA", &TMontantsEntete::transittva},
    {"TTC", &TMontantsEntete::ttc},
    {"TOTALDEVISE", &TMontantsEntete::totaldevise},
    {"MONTANTPAYE", &TMontantsEntete::montantpaye},
    {"MONAIEVERSEE", &TMontantsEntete::monaieversee},
    {"MONAIERENDUE", &TMontantsEntete::monaierendue},
};

bool EnteteOuverte(const TKvModuleFacture *AModFact) {
    return AModFact && AModFact->Facture() && AModFact->Facture()->Active() &&
           (AModFact->Facture()->State() != dsBrowse || !AModFact->Facture()->IsEmpty());
}

TMontantsEntete LireMontants(const TDataSet &AFacture) {
    TMontantsEntete e;
    for (const TColonneMontant &c : ColonnesMontants)
        e.*c.Membre = AFacture.FieldByName(QLatin1String(c.Nom))->AsFloat();
    return e;
}

// The header module's answers. Its paid amount and change read the net to pay from the header
// row, so the net the pass reached is written there first, as the pass would have written it.
TRappelsEntete RappelsEntete(TKvModuleFacture *AModFact) {
    TRappelsEntete r;
    if (!EnteteOuverte(AModFact))
        return r;
    TKvModuleFacture *m = AModFact;
    auto ecrireTtc = [m](const TMontantsEntete &e) {
        m->Facture()->FieldByName(QStringLiteral("TTC"))->SetAsFloat(e.ttc);
    };
    r.GetTotalRemise = [m](const TMontantsEntete &) { return m->GetTotalRemise(); };
    r.calculTimbre = [m](double net, const TMontantsEntete &) { return m->calculTimbre(net); };
    r.OublierTimbreSaisi = [m] { m->FSaisieChamps.FSaisieTimbre = false; };
    r.calculMontantPaye = [m, ecrireTtc](const TMontantsEntete &e) {
        ecrireTtc(e);
        return m->calculMontantPaye();
    };
    r.calculMonaieVerse = [m](const TMontantsEntete &) { return m->calculMonaieVerse(); };
    r.calculMonaieRendue = [m, ecrireTtc](const TMontantsEntete &e) {
        ecrireTtc(e);
        return m->calculMonaieRendue();
    };
    return r;
}

std::vector<TLigneCalcul> LireLignes(TKvModuleListFacture &AModule) {
    std::vector<TLigneCalcul> lignes;
    TKvPgDataSet &ds = *AModule.listfacture();
    if (!ds.Active())
        return lignes;
    TLigneChamps champs(ds);
    AModule.ScanRecords(false, [&] { champs.Lire(lignes.emplace_back()); });
    return lignes;
}

} // namespace

void TKvModuleListFacture::CalCulMontantTotaux(TCalCulTotaux &ainfo) {
    std::vector<TLigneCalcul> lignes = LireLignes(*this);
    TContexteCalcul ctx = Contexte();
    if (!EnteteOuverte(modFact)) {
        TCalculDocument(ctx, lignes).CalculInfoTotaux(&ainfo);
        return;
    }
    TKvPgDataSet *f = modFact->Facture();
    if (f->State() != dsEdit && f->State() != dsInsert)
        f->Edit();
    ctx.Entete = RappelsEntete(modFact);
    TMontantsEntete e = LireMontants(*f);
    TCalculDocument(ctx, lignes).CalCulMontantTotaux(ainfo, e);
    for (const TColonneMontant &c : ColonnesMontants)
        f->FieldByName(QLatin1String(c.Nom))->SetAsFloat(e.*c.Membre);
}

double TKvModuleListFacture::calculTotalTva(double atotaltva, double amontant) {
    std::vector<TLigneCalcul> aucune;
    TContexteCalcul ctx = Contexte();
    ctx.Entete = RappelsEntete(modFact);
    const TMontantsEntete e = EnteteOuverte(modFact) ? LireMontants(*modFact->Facture()) : TMontantsEntete();
    return TCalculDocument(ctx, aucune).calculTotalTva(atotaltva, amontant, e);
}

double TKvModuleListFacture::calculTotalTaxe(double atotaltaxe) {
    std::vector<TLigneCalcul> aucune;
    TContexteCalcul ctx = Contexte();
    return TCalculDocument(ctx, aucune).calculTotalTaxe(atotaltaxe);
}
