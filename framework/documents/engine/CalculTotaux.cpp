#include "framework/documents/engine/CalculDocument.h"
#include "framework/documents/engine/DistribCharge.h"

#include <cmath>

void TCalculDocument::calculVertical() {
    TPasse passe(*this);
    if (FCtx.Charges)
        FCtx.Charges->CalTotalQuantiteMontant(*this);
    for (TLigneCalcul &l : FLignes)
        calculHorizontal(l);
}

TCalculDocument::TSommation::TSommation(const TCalculDocument &ADoc, bool ASommeFinale)
    : Doc(ADoc), Taxes(ADoc.FCtx.Categorie.CompteTaxesUnit()),
      RemiseArt(ADoc.FCtx.Categorie.SupportRemiseArt()), Marges(ADoc.FCtx.Categorie.CanShowMarges()),
      Import(ADoc.FCtx.Categorie.Typex() == 5), SommeFinale(ASommeFinale && Import) {}

void TCalculDocument::TSommation::Ajouter(TCalCulTotaux &ainfo, const TLigneCalcul &l) const {
    if (SommeFinale) {
        // The terms GetThtR, GetTaxe and GetThtRDevise give once the pass is over.
        const double d = Doc.ThtRDevise(l, Doc.FSommeFinale);
        ainfo.cmontantht += d * Doc.FCtx.D3COURS;
        if (Taxes)
            ainfo.ctotaltaxe += TaxeDevise(l, d, false);
        ainfo.ctotalDevise += d;
    } else {
        ainfo.cmontantht += Doc.GetThtR(l);
        if (Taxes)
            ainfo.ctotaltaxe += Doc.GetTaxe(l, false);
        if (Import)
            ainfo.ctotalDevise += Doc.GetThtRDevise(l);
    }
    ainfo.ctotaltva += Doc.GetTotalTva(l);
    if (Doc.FCtx.Charges && Doc.EstStockable(l))
        ainfo.ctotalCharge += l.montantcharge;
    if (Taxes)
        ainfo.ctotaltaxeUp += l.taxeunip * l.quantite;
    if (RemiseArt)
        ainfo.ctotalremiseart += l.totalrem;
    if (Marges) {
        ainfo.ctotalAchat += l.quantite * Doc.GetPrixAchat(l);
        ainfo.ctotalmarge += l.marge;
    }
    // The totals weigh the charged quantity only, unlike the line's own weights.
    ainfo.ctotalpoids += l.poids * l.quantite;
    ainfo.ctotalvolume += l.volume * l.quantite;
}

void TCalculDocument::CalculInfoTotaux(TCalCulTotaux *pinfo) const {
    *pinfo = TCalCulTotaux();
    TPasse passe(*this);
    const TSommation somme(*this, false);
    for (const TLigneCalcul &l : FLignes)
        somme.Ajouter(*pinfo, l);
}

void TCalculDocument::calculVertical(TCalCulTotaux &ainfo, TMontantsEntete &AEntete) {
    ainfo = TCalCulTotaux();
    bool sommesJustes = true;
    {
        TPasse passe(*this, true);
        if (FCtx.Charges)
            FCtx.Charges->CalTotalQuantiteMontant(*this);
        const bool prevue = FSommePrevue;
        const TSommation somme(*this, prevue);
        for (TLigneCalcul &l : FLignes) {
            calculHorizontal(l);
            somme.Ajouter(ainfo, l);
        }
        // Foreseen, the sums are right when the foreseen value is the one the pass reached.
        sommesJustes = prevue ? FSommeDevise == FSommeFinale : !FSommeDeviseChangee;
    }
    if (!sommesJustes) {
        // A line changed the document's foreign-currency value after earlier lines were summed
        // with their freight share: the sums that depend on it are read again with the final
        // value, as a pass of their own would read them (the others do not depend on it).
        TPasse passe(*this);
        ainfo.cmontantht = ainfo.ctotaltaxe = ainfo.ctotalDevise = 0;
        const bool taxes = FCtx.Categorie.CompteTaxesUnit();
        for (const TLigneCalcul &l : FLignes) {
            ainfo.cmontantht += GetThtR(l);
            if (taxes)
                ainfo.ctotaltaxe += GetTaxe(l, false);
            ainfo.ctotalDevise += GetThtRDevise(l);
        }
    }
    MontantsEntete(ainfo, AEntete);
}

double TCalculDocument::calculTotalTva(double atotaltva, double amontant,
                                       const TMontantsEntete &AEntete) const {
    const TCategorieCalcul &cat = FCtx.Categorie;
    if (cat.Typex() == 5) {
        // The lines of an import file carry no VAT: the VAT is that of its charge documents.
        const TCalCulDistribCharge *c = FCtx.Charges;
        return c ? c->FTvaAutre + c->FQuittanceTva + c->FTransitTva : 0;
    }
    if (!cat.Flgtva || !cat.KindTva() || amontant == 0 || atotaltva == 0)
        return 0;
    // The global discount reduces the VAT in its proportion to the HT total.
    const double r = FCtx.Entete.GetTotalRemise(AEntete);
    return atotaltva * (1 - r / amontant);
}

double TCalculDocument::calculTotalTaxe(double atotaltaxe) const {
    if (FCtx.Categorie.Typex() != 5)
        return atotaltaxe;
    return FCtx.Charges ? FCtx.Charges->FQuittanceTaxe : 0;
}

void TCalculDocument::CalCulMontantTotaux(TCalCulTotaux &ainfo, TMontantsEntete &AEntete) const {
    CalculInfoTotaux(&ainfo);
    MontantsEntete(ainfo, AEntete);
}

void TCalculDocument::MontantsEntete(TCalCulTotaux &ainfo, TMontantsEntete &AEntete) const {
    const TRappelsEntete &rap = FCtx.Entete;
    AEntete.montantht = ainfo.cmontantht;
    AEntete.remise = rap.GetTotalRemise(AEntete);
    const double r = AEntete.remise;
    ainfo.ctotaltva = calculTotalTva(ainfo.ctotaltva, ainfo.cmontantht, AEntete);
    AEntete.tva = ainfo.ctotaltva;
    AEntete.taxe = calculTotalTaxe(ainfo.ctotaltaxe);
    double net = ainfo.cmontantht - r + ainfo.ctotaltva + AEntete.taxe;

    const double timbre = rap.calculTimbre(net, AEntete);
    if (std::fabs(AEntete.timbre - timbre) > 0.01)
        rap.OublierTimbreSaisi();
    AEntete.timbre = timbre;

    if (const TCalCulDistribCharge *c = FCtx.Charges) {
        AEntete.autrechargeht = c->FAutreHt;
        AEntete.d3ht = c->FQuittanceTaxe;
        AEntete.transitht = c->FTransitHt;
        AEntete.autrechargetva = c->FTvaAutre;
        AEntete.d3tva = c->FQuittanceTva;
        AEntete.transittva = c->FTransitTva;
        if (FCtx.Categorie.Typex() == 5)
            net += c->FAutreHt + c->FTransitHt;
    }
    AEntete.ttc = net + timbre;
    AEntete.totaldevise = ainfo.ctotalDevise;
    AEntete.montantpaye = rap.calculMontantPaye(AEntete);
    AEntete.monaieversee = rap.calculMonaieVerse(AEntete);
    AEntete.monaierendue = rap.calculMonaieRendue(AEntete);
}

void TCalculDocument::ActualiseTTCVert() {
    const int32_t liste = FCtx.TypeListfact;
    // Unlike the line computation, list type 4 keeps its TTC here.
    const bool cout = liste == 3 || liste == 5 || liste == 9;
    for (TLigneCalcul &l : FLignes) {
        if (cout && EstStockable(l)) {
            l.montanttc = l.montantht + l.montantcharge + l.chargeglobale;
            if (l.quantite != 0)
                l.cuadinar = l.montanttc / l.quantite;
        }
        ActualiseMarge(l);
        if (l.quantite != 0)
            l.puttc = l.montanttc / l.quantite;
    }
}
