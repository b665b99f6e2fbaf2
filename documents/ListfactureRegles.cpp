// The line rules of the line grid: what an edit of a computing column does to the line's other
// inputs before the lines module recomputes the line, the line is posted and the editor is asked
// for the document's totals.

#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/ListfactureView.h"
#include "documents/ModuleListFacture.h"
#include "framework/DataChgGuard.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/ModuleFacture.h"
#include "platform/dataset/DataSet.h"

namespace {

// The price of an article in a price list: the latest price dated no later than now.
const QString kPrixTarif = QStringLiteral(
    "select lp.prix from listprix lp where lp.codecat_id = :cat and lp.codeart_id = :art and "
    "(lp.dateprix is null or lp.dateprix <= current_timestamp) order by lp.dateprix desc nulls last limit 1");
// The price of an article for a brand and a client.
const QString kPrixMarque = QStringLiteral(
    "select lm.PRIX from LIEN_MARQUE lm where lm.codeart_id = :art and lm.codemar_id = :mark and "
    "lm.codecli_id = :codecli");

// The current line's fields by name; a NULL number reads as 0.
class TLigne {
public:
    explicit TLigne(TDataSet &ADs) : FDs(ADs) {}
    double N(const char *AChamp) const { return F(AChamp)->AsFloat(); }
    void Set(const char *AChamp, double AValeur) const { F(AChamp)->SetAsFloat(AValeur); }
    TGUID G(const char *AChamp) const { return F(AChamp)->AsGuid(); }

private:
    TField *F(const char *AChamp) const { return FDs.FieldByName(QString::fromLatin1(AChamp)); }
    TDataSet &FDs;
};

// An invalid, null or non-numeric value counts as 0, so the rules can compute with a cleared cell
// without testing it.
double Nombre(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// A price answer: the first column of the first row, -1 without row.
double PrixOuMoinsUn(TKvPgSql &q) {
    q.Execute();
    // A row whose price is NULL also gives -1, which callers read as "no price here, try the next
    // source". A stored price of 0 is a real answer and is kept.
    return q.Eof() || q.AsIsNull(0) ? -1 : q.AsFloat64(0);
}

} // namespace

// Runs the edited column's rule, then asks for the totals. The guard holds FCountDataChg for the
// whole call, so an edit event caused by the rule's own writes stops at the first test and does
// not start a second calculation.
void Tkv7ListfactureView::EditValueChanged(Tkv7GridLFColumnn *C, const QVariant &AValue) {
    if (FCountDataChg > 0)
        return; // the view is changing lines itself
    const TDataChgGuard garde(FCountDataChg);
    // DeleteSelection passes a null column: there is no rule to run and the totals are asked for
    // alone.
    if (!C) {
        DemanderTotaux();
        return;
    }
    if (C->ModeCalculs == MCR_NONE)
        return; // the value is already in the line
    // The grid has written the editor's value into the line (a combo's chosen object for the
    // tariff column); the rule reads it from the column.
    C->EditingValue = AValue;
    // A handler replaces the built-in rule, it does not run in addition to it.
    if (OnCalculateFieldsInRecored)
        OnCalculateFieldsInRecored(C);
    else
        CalculateFieldsInRecored(C);
    DemanderTotaux();
}

// Runs a column's rule without an edit. CreateColumns names a column objectName() plus its suffix,
// so "Quantite" finds the column with suffix "Col_Quantite". EditingValue is not set here: a rule
// that uses it reads what the column already holds. An unknown name does nothing, not even the
// totals.
void Tkv7ListfactureView::CalculateItemCol(const QString &aName) {
    const QString name = objectName() + QStringLiteral("Col_") + aName;
    for (int i = 0; i < ColonneLFCount(); ++i) {
        Tkv7GridLFColumnn *c = ColonneLF(i);
        if (c->Name() != name)
            continue;
        if (OnCalculateFieldsInRecored)
            OnCalculateFieldsInRecored(c);
        else
            CalculateFieldsInRecored(c);
        DemanderTotaux();
        return;
    }
}

// Quantity from packages: 3 cartons of 12, 2 bags of 5 and 1 loose unit give 36 + 10 + 1 = 47.
// With AReset the dimensions go to 0, because a line is counted either by packages or by
// dimensions.
double Tkv7ListfactureView::QuantiteFromColis(bool AReset) {
    const TLigne l(*Lignes());
    if (AReset)
        for (const char *d : {"longueur", "largeur", "hauteur", "nombre"})
            l.Set(d, 0);
    return l.N("quantcarton") * l.N("qutcarton") + l.N("quantsachet") * l.N("qutsachet") +
           l.N("quantpalette") * l.N("qutpalette") + l.N("quantunite");
}

// Quantity as a product in which a 0 dimension counts as 1: 2 x 3 x 0 x 4 gives 24, and four zeros
// give 1. With AReset the package counts are cleared first.
double Tkv7ListfactureView::QuantiteFromDimensions(bool AReset) {
    const TLigne l(*Lignes());
    if (AReset)
        for (const char *q : {"quantcarton", "quantsachet", "quantpalette", "quantunite"})
            l.Set(q, 0);
    double r = 1;
    for (const char *d : {"longueur", "largeur", "hauteur", "nombre"}) {
        const double v = l.N(d);
        r *= v == 0 ? 1 : v;
    }
    return r;
}

// Looks for a price in order: the brand's price for this client, the tariff's price, then the
// price already on the line. CatInfo() is used without a test, so the category must exist;
// CalculateFieldsInRecored calls this only when vente is true, which implies it.
void Tkv7ListfactureView::ChoixTarif(const TGUID &ATarif) {
    TDataSet &ds = *Lignes();
    const TLigne l(ds);
    auto tarif = TKvPgSql::CreateRead(kPrixTarif, true);
    auto marque = TKvPgSql::CreateRead(kPrixMarque, true);
    double p = l.N("prixuht");
    const TGUID art = l.G("codeart_id");
    // A line without article is left untouched, not even put in edit state.
    if (art.IsEmpty())
        return;
    const auto prixTarif = [&] {
        tarif->ParamByName(QStringLiteral("cat"))->SetAsGuid(ATarif);
        tarif->ParamByName(QStringLiteral("art"))->SetAsGuid(art);
        return PrixOuMoinsUn(*tarif);
    };
    const TGUID mark = l.G("codemark_id");
    double trouve = -1;
    if (!mark.IsEmpty()) {
        marque->ParamByName(QStringLiteral("art"))->SetAsGuid(art);
        marque->ParamByName(QStringLiteral("mark"))->SetAsGuid(mark);
        marque->ParamByName(QStringLiteral("codecli"))
            ->SetAsGuid(modListfact->infoparams ? modListfact->infoparams->CodeCli() : TGUID());
        trouve = PrixOuMoinsUn(*marque);
    }
    if (trouve == -1)
        trouve = prixTarif();
    if (trouve != -1)
        p = trouve;
    if (ds.State() == dsBrowse)
        ds.Edit();
    l.Set("prixuht", modListfact->CatInfo()->GetPrixArrondi(p));
}

// Applies one column's rule to the current line, then recomputes and posts it. It takes its own
// guard because CalculateItemCol calls it without one. The typed value comes from EditingValue,
// the other inputs from the line.
void Tkv7ListfactureView::CalculateFieldsInRecored(Tkv7GridLFColumnn *C) {
    const TDataChgGuard garde(FCountDataChg);
    TDataSet &ds = *Lignes();
    if (ds.State() == dsBrowse)
        ds.Edit();
    const TLigne l(ds);
    const TCategorieFacture *cat = modListfact->CatInfo();
    const auto arrondi = [cat](double v) { return cat ? cat->GetPrixArrondi(v) : v; };
    const bool vente = cat && cat->SupportTarif();
    const int32_t typeX = modListfact->infoparams ? modListfact->infoparams->TypeX().value_or(0) : 0;
    const double v = Nombre(C->EditingValue);

    switch (C->ModeCalculs) {
    case MCR_QUANTITE:
        modListfact->SetQuantite(v, true, false);
        break;
    case MCR_CARTON:
        // With no package count left, the quantity already on the line stands; computing it here
        // would set it to 0.
        if (l.N("quantcarton") != 0 || l.N("quantunite") != 0 || l.N("quantsachet") != 0 ||
            l.N("quantpalette") != 0)
            l.Set("quantite", QuantiteFromColis(true));
        break;
    case MCR_LARGEUR:
        // Zero dimensions become 1 so that the line shows the factors used: 2 typed on an empty
        // line gives 2 x 1 x 1 x 1 = 2. A typed 0 gives up the dimensions, and the present
        // quantity is handed again to SetQuantite.
        if (v != 0) {
            for (const char *d : {"largeur", "longueur", "hauteur", "nombre"})
                if (l.N(d) == 0)
                    l.Set(d, 1);
            l.Set("quantite", QuantiteFromDimensions(false));
            for (const char *q : {"quantunite", "quantcarton", "quantsachet", "quantpalette"})
                l.Set(q, 0);
        } else {
            for (const char *d : {"largeur", "longueur", "hauteur", "nombre"})
                l.Set(d, 0);
            modListfact->SetQuantite(l.N("quantite"), true, false);
        }
        break;
    case MCR_QUTGRATUIT:
        // 50 units with qutgratuite at 10 give 5 free; a zero divisor leaves the free quantity as
        // it is.
        if (l.N("qutgratuite") != 0)
            l.Set("quantgratuite", l.N("quantite") / l.N("qutgratuite"));
        break;
    case MCR_TVA:
        modListfact->SetLigneTva(l.G("codetva_id"), l.N("tva"));
        break;
    case MCR_PRIXTTC:
        // Takes the tax out of the typed price: 120 at 20 % gives 120 / 1.2 = 100.
        if (vente)
            l.Set("prixuht", arrondi(v / (l.N("tva") / 100 + 1)));
        break;
    case MCR_PUVCARTON:
        if ((typeX >= 1 && typeX <= 4) || typeX == 6 || typeX == 7 || typeX == 8 || typeX == 26)
            if (l.N("qutcarton") != 0)
                l.Set("prixuht", arrondi(v / l.N("qutcarton")));
        break;
    case MCR_MONTANTHT:
        if (vente && l.N("quantite") != 0) {
            // The line's discount is added back before dividing: 90 typed with 10 of discount over
            // 4 units gives 25. The carton price is then taken from the rounded unit price, so
            // this write must come first.
            l.Set("prixuht", arrondi((v + l.N("totalrem")) / l.N("quantite")));
            l.Set("puvcarton", l.N("prixuht") * l.N("qutcarton"));
        }
        break;
    case MCR_MONTANTTC:
        if (vente && l.N("quantite") != 0) {
            // The typed amount tax included gives the amount before tax; the unit price is the
            // one whose line, discount included, comes back to that amount.
            const double ht = v / (l.N("tva") / 100 + 1);
            const double q = l.N("quantite");
            l.Set("montantht", ht);
            double pu = (ht + l.N("totalrem")) / q;
            if (cat->canCalcultRemiseArt()) {
                const double r = l.N("remise");
                switch (cat->CatPayRemRec().TypeRemise) {
                // A percentage discount: 90 before tax for 10 units at 10 % gives 90 / (10 x 0.9)
                // = 10. At 100 % the divisor would be 0, so the line keeps its price.
                case 1:
                    pu = r != 100 ? ht / (q * (1 - r / 100)) : l.N("prixuht");
                    break;
                // Here the discount counts per unit: 90 for 10 units with 1 off gives (90 + 10) /
                // 10 = 10.
                case 2:
                case 3:
                    pu = (ht + q * r) / q;
                    break;
                // Here the discount counts once for the line: 90 with 10 off over 10 units gives
                // 10.
                case 6:
                    pu = (ht + r) / q;
                    break;
                default:
                    pu = ht / q;
                    break;
                }
            } else {
                pu = ht / q;
            }
            l.Set("prixuht", arrondi(pu));
        }
        break;
    case MCR_MARGE:
        // Without a cost there is no base for a margin and the price stays. With a cost of 10, a
        // margin of 5 gives 15; in the next case, 25 % gives 12.5.
        if (vente && l.N("cump") != 0)
            l.Set("prixuht", arrondi(v + l.N("cump")));
        break;
    case MCR_MARGEP:
        if (vente && l.N("cump") != 0)
            l.Set("prixuht", arrondi(l.N("cump") * (v / 100 + 1)));
        break;
    case MCR_CODECATPRIX:
        if (vente && !l.G("codecatprix_id").IsEmpty())
            ChoixTarif(l.G("codecatprix_id"));
        break;
    case MCR_PUADEVISE:
        if (typeX == 5) {
            const TDataSet *f = modfact ? modfact->Facture() : nullptr;
            const TField *cours = f && f->Active() ? f->FindField(QStringLiteral("d3cours")) : nullptr;
            // The foreign price times the document's rate; when the document is closed or has no
            // such field the rate is 0, and so is the price.
            l.Set("prixuht", v * (cours ? cours->AsFloat() : 0));
        }
        break;
    case MCR_THTDEVISE:
        if (l.N("quantite") != 0) {
            l.Set("puadevise", (v + l.N("totalrem")) / l.N("quantite"));
            l.Set("puvcarton", l.N("puadevise") * l.N("qutcarton"));
        }
        break;
    default:
        break;
    }

    if (C->Editable || C->ModeCalculs != MCR_NONE) {
        // The recalculation comes before the post so that its results are stored with the typed
        // value. It also runs when the rule's conditions were not met and the rule changed
        // nothing.
        modListfact->calculHorizontal();
        if (ds.State() == dsEdit || ds.State() == dsInsert)
            ds.Post();
    }
}
