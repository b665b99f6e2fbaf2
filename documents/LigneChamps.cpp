/*
 * Carries one document line between the fields of a dataset and a TLigneCalcul record. The
 * constructor looks the fields up once; Lire then fills a record from the current row, and Ecrire
 * puts back what a calculation changed, by comparing the record before and after. The fields are
 * kept as pointers, so the dataset and its fields must outlive the object.
 */
#include "documents/LigneChamps.h"

#include "platform/dataset/DataSet.h"

namespace {

struct TNomMembre {
    const char *Nom;
    // Pointer to a member, which lets a single loop read or write any number of the record.
    double TLigneCalcul::*Membre;
};

// Column and member come from the same word, so they can't drift apart; a misspelt member doesn't
// compile.
#define VELMOR_CHAMP(n)                                                                                      \
    { #n, &TLigneCalcul::n }
// Every number of the record, under its column name.
const TNomMembre kNombres[] = {
    VELMOR_CHAMP(quantite),
    VELMOR_CHAMP(prixuht),
    VELMOR_CHAMP(puadevise),
    VELMOR_CHAMP(remise),
    VELMOR_CHAMP(tva),
    VELMOR_CHAMP(taxe),
    VELMOR_CHAMP(montantcharge),
    VELMOR_CHAMP(totalrem),
    VELMOR_CHAMP(marge),
    VELMOR_CHAMP(totaltaxepoids),
    VELMOR_CHAMP(totaltaxevolume),
    VELMOR_CHAMP(totaltaxeunip),
    VELMOR_CHAMP(totaltaxeuniq),
    VELMOR_CHAMP(taxeunip),
    VELMOR_CHAMP(taxeuniq),
    VELMOR_CHAMP(poids),
    VELMOR_CHAMP(volume),
    VELMOR_CHAMP(cump),
    VELMOR_CHAMP(cuachat),
    VELMOR_CHAMP(puachat),
    VELMOR_CHAMP(quantgratuite),
    VELMOR_CHAMP(longueur),
    VELMOR_CHAMP(largeur),
    VELMOR_CHAMP(hauteur),
    VELMOR_CHAMP(nombre),
    VELMOR_CHAMP(taxepoids),
    VELMOR_CHAMP(taxevolume),
    VELMOR_CHAMP(totalpoids),
    VELMOR_CHAMP(totalvolume),
    VELMOR_CHAMP(montantht),
    VELMOR_CHAMP(totaltva),
    VELMOR_CHAMP(totaltaxe),
    VELMOR_CHAMP(montanttc),
    VELMOR_CHAMP(puttc),
    VELMOR_CHAMP(puvcarton),
    VELMOR_CHAMP(qutcarton),
    VELMOR_CHAMP(thtdevise),
    VELMOR_CHAMP(chargeglobale),
    VELMOR_CHAMP(cuadinar),
    VELMOR_CHAMP(margep),
    VELMOR_CHAMP(qutgratuite),
    VELMOR_CHAMP(qutsachet),
    VELMOR_CHAMP(qutpalette),
    VELMOR_CHAMP(quantcarton),
    VELMOR_CHAMP(quantsachet),
    VELMOR_CHAMP(quantpalette),
    VELMOR_CHAMP(quantunite),
    VELMOR_CHAMP(qcomold),
    VELMOR_CHAMP(qlivold),
    VELMOR_CHAMP(quntcomm),
    VELMOR_CHAMP(quntlivree),
    VELMOR_CHAMP(quntrest),
    VELMOR_CHAMP(stockprec),
    VELMOR_CHAMP(valeurprec),
    VELMOR_CHAMP(stockdiff),
    VELMOR_CHAMP(valeurdiff),
    VELMOR_CHAMP(compquantite),
};
#undef VELMOR_CHAMP

} // namespace

TLigneChamps::TLigneChamps(const TDataSet &ADataSet) {
    FNombres.reserve(std::size(kNombres));
    // A column the dataset lacks is left out of the list, so the same class serves datasets with
    // fewer columns.
    for (const TNomMembre &n : kNombres)
        if (TField *f = ADataSet.FindField(QString::fromLatin1(n.Nom)))
            FNombres.push_back({f, n.Membre});
    FCodeart = ADataSet.FindField(QStringLiteral("codeart_id"));
    FTypeart = ADataSet.FindField(QStringLiteral("typeart"));
    FCodetva = ADataSet.FindField(QStringLiteral("codetva_id"));
    FCompos = ADataSet.FindField(QStringLiteral("codefactartcompos_id"));
}

// A number without a column keeps the value it had in L, so the caller should pass an initialised
// record. The ids and typeart are reset when their field is absent.
void TLigneChamps::Lire(TLigneCalcul &L) const {
    for (const TChamp &c : FNombres)
        L.*c.Membre = c.Field->AsFloat();
    L.codeart_id = FCodeart ? FCodeart->AsGuid() : TGUID();
    L.typeart = FTypeart ? int16_t(FTypeart->AsInteger()) : int16_t(0);
    L.codetva_id = FCodetva ? FCodetva->AsGuid() : TGUID();
    L.codefactartcompos_id = FCompos ? FCompos->AsGuid() : TGUID();
}

// Only differences are written: if remise goes from 5 to 10 and montantht from 95 to 90, just
// those two fields are touched. AAvant must therefore be the record as it was read, or a change
// could be missed.
void TLigneChamps::Ecrire(const TLigneCalcul &AAvant, const TLigneCalcul &AApres) const {
    for (const TChamp &c : FNombres)
        if (AApres.*c.Membre != AAvant.*c.Membre)
            c.Field->SetAsFloat(AApres.*c.Membre);
    // The only id written back; the article, its type and the composition are read by Lire but
    // never stored from here.
    if (FCodetva && AApres.codetva_id != AAvant.codetva_id)
        FCodetva->SetAsGuid(AApres.codetva_id);
}
