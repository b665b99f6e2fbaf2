// The stock figures of the lines (stock in all stores, in the document's store and in the
// destination store, costs, previous period) and the ordered and delivered quantities of the
// order-to-delivery chain. The stock figures of all the lines are read in one statement; the
// ordered quantities' pass prepares its statement once and runs it for every line.

#include "data/KvMetadataRegistry.h"
#include "data/KvPgBinary.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "documents/LigneChamps.h"
#include "documents/ModuleListFacture.h"
#include "framework/documents/CatFactureInfo.h"
#include "framework/documents/DocInfoParams.h"
#include "framework/documents/ModuleFacture.h"

namespace {

// Run by LireStock for one article in one store. The result is read by position: stock, average
// cost, purchase price, cost price, so the function's column order matters as much as its column
// names.
const QString kStock =
    QStringLiteral("SELECT * FROM calmvtstockart(:catstock, :mag, :codeart, :codemark, :codelot, "
                   ":datefin, :codelistfact, :typedoc, :codeperiode)");
// Takes the lines as one JSON array. Column 0 of a result row is the line's rank in that array,
// counted from 1; columns 1 to 8 are the figures in the order in which TFigures declares them.
const QString kStockLignes = QStringLiteral(
    "SELECT * FROM calmvtstockart_lignes(:catstock, :datefin, :mag, :magdest, :periodeprec, :lignes, "
    ":codeperiode)");
const QString kStockPrec = QStringLiteral(
    "SELECT * FROM CALMVTSTOCKART_PREC(:codeperiode, :catstock, :codeart, :codemark, :codelot)");

// Totals one article over the other documents of the current document's group: 'L' links count as
// ordered, 'R' links as delivered. The document itself is left out, so the caller adds its
// quantity. The inner select finds the group and takes one even if several match; without a group
// the comparison is with null and no row comes back. Group and article are both fixed, so there is
// at most one row.
QString SqlComLivraison(int32_t ATypeGroupe) {
    return QStringLiteral(
               "select LF.codegrp as CODEGRP, L.codeart_id as CODEART,\r\n"
               "       sum(case when LF.grpos = 'L' then L.QUANTITE else 0 end) as QUTCOM,\r\n"
               "       sum(case when LF.grpos = 'R' then L.QUANTITE else 0 end) as QUTLIV\r\n"
               "from lienfactmvt LF\r\n"
               "join FACTURE F on F.id = LF.codefact_id and F.id <> :CODEFACT and F.datesuppression is "
               "null\r\n"
               "join LISTFACTURE L on L.codefact_id = F.id and L.codeart_id = :CODEART and L.datesuppression "
               "is "
               "null\r\n"
               "where LF.TYPEX = %1 and lf.codegrp = (select lff.codegrp from lienfactmvt lff where "
               "lff.codeperiode_id = :CODEPERIODE and lff.TYPEX = %1 and lff.codefact_id = :CODEFACT LIMIT "
               "1)\r\n"
               "group by LF.codegrp, L.codeart_id\r\n"
               "order by L.codeart_id\r\n")
        .arg(ATypeGroupe);
}

// Kinds whose documents show the stock of their store.
bool KindStockMagasin(int32_t k) {
    return (k >= 1 && k <= 7) || k == 9 || k == 10 || (k >= 13 && k <= 16) || k == 18 || k == 26 ||
           (k >= 28 && k <= 31) || k == 33;
}

// Decides whether the destination store's stock is filled in as well; for other list types that
// figure is not looked up for a new line, nor written by the full pass.
bool ListeTransfert(int32_t t) {
    return t == 6 || t == 7;
}

// calculStocksVert asks this once to build its request and again to hand out the results. Both
// scans must get the same answer for a line, or the figures shift to the wrong lines.
bool EstStockable(int32_t ATypeArt) {
    return TMetadataRegistry::GetInstance()->IsTypeArtStockable(ATypeArt);
}

// Sets a number only when it differs, so that an unchanged line stays unmodified.
void Poser(TField *AField, double AValeur) {
    // A null field is set even when the value is 0, so a computed zero can be told from a figure
    // never computed. The comparison is exact, with no rounding tolerance.
    if (AField->IsNull() || AField->AsFloat() != AValeur)
        AField->SetAsFloat(AValeur);
}

// The fields a pass reads and writes, found once (a search by name walks every field).
struct TChampsStock {
    // Pairs the address of each member with its column name. A member added below needs its entry
    // here too, since nothing else initialises the pointers.
    explicit TChampsStock(const TDataSet &ADs) {
        for (auto &[champ, nom] :
             std::initializer_list<std::pair<TField **, const char *>>{{&typeart, "typeart"},
                                                                       {&codeart, "codeart_id"},
                                                                       {&codemark, "codemark_id"},
                                                                       {&lot, "lot_id"},
                                                                       {&id, "id"},
                                                                       {&typex, "typex"},
                                                                       {&quantite, "quantite"},
                                                                       {&stock, "stock"},
                                                                       {&stockmag, "stockmag"},
                                                                       {&stockmagdest, "stockmagdest"},
                                                                       {&cump, "cump"},
                                                                       {&cuachat, "cuachat"},
                                                                       {&puachat, "puachat"},
                                                                       {&stockprec, "stockprec"},
                                                                       {&valeurprec, "valeurprec"},
                                                                       {&stockdiff, "stockdiff"},
                                                                       {&valeurdiff, "valeurdiff"},
                                                                       {&qcomold, "qcomold"},
                                                                       {&qlivold, "qlivold"},
                                                                       {&quntcomm, "quntcomm"},
                                                                       {&quntlivree, "quntlivree"},
                                                                       {&quntrest, "quntrest"}})
            *champ = ADs.FieldByName(QString::fromLatin1(nom));
    }
    // Borrowed from the dataset, not owned: they follow the current record while a scan moves, and
    // must not outlive the dataset's fields.
    TField *typeart, *codeart, *codemark, *lot, *id, *typex, *quantite, *stock, *stockmag, *stockmagdest,
        *cump, *cuachat, *puachat, *stockprec, *valeurprec, *stockdiff, *valeurdiff, *qcomold, *qlivold,
        *quntcomm, *quntlivree, *quntrest;
};

} // namespace

// Base units in one packing unit, read from the current record of the list, so it has to be asked
// again for each line. With unit 1 and qutcarton = 12 it gives 12.
double TKvModuleListFacture::DiviseurEmballage() const {
    const int32_t unite = infoparams ? int32_t(infoparams->Flgcarton()) : 0;
    const char *champ = unite == 1   ? "qutcarton"
                        : unite == 2 ? "qutsachet"
                        : unite == 3 ? "qutpalette"
                                     : nullptr;
    // No packing unit chosen, or no document parameters: figures stay in base units.
    if (!champ)
        return 1;
    const double d = Flistfacture->FieldByName(QString::fromLatin1(champ))->AsFloat();
    // An article without a packing quantity counts as 1, which keeps the divisions by this value
    // defined.
    return d == 0 ? 1 : d;
}

// Expects a statement already created from kStock, which lets one statement serve several stores.
// The divisor comes from the list's current record, so that record must be the line of the given
// article.
void TKvModuleListFacture::Getstockmag(TKvPgSql &ib, const TGUID &Amag, const TGUID &Acodeart,
                                       const TGUID &acodeMark, const TGUID &AcodeLot,
                                       const TGUID &AcodeListfact, int32_t AtypeDoc, double &Astfinal,
                                       double &Acump, double &AprixAchat, double &AcoutAchat) {
    LireStock(ib, Amag, Acodeart, acodeMark, AcodeLot, AcodeListfact, AtypeDoc, DiviseurEmballage(), Astfinal,
              Acump, AprixAchat, AcoutAchat);
}

// The stock a line sees is the stock up to its document's date (none before the header has one).
void TKvModuleListFacture::LierDateStock(TKvPgParam &ADateFin) const {
    // The header may be absent or its dataset closed while lines already exist; each link is
    // checked before the field is looked up.
    TField *date = modFact && modFact->Facture() && modFact->Facture()->Active()
                       ? modFact->Facture()->FindField(QStringLiteral("datefact"))
                       : nullptr;
    if (date && !date->IsNull())
        ADateFin.SetAsDateTime(date->AsDateTime());
    else
        ADateFin.SetNull(PgOid::Timestamp);
}

// Binds every parameter of kStock, so nothing is left over from a previous run, then closes the
// result so that the statement can run again. The divisor d must not be 0.
void TKvModuleListFacture::LireStock(TKvPgSql &ib, const TGUID &Amag, const TGUID &Acodeart,
                                     const TGUID &acodeMark, const TGUID &AcodeLot,
                                     const TGUID &AcodeListfact, int32_t AtypeDoc, double d, double &Astfinal,
                                     double &Acump, double &AprixAchat, double &AcoutAchat) {
    ib.ParamByName(QStringLiteral("codeperiode"))
        ->SetAsGuid(infoparams ? infoparams->CodePeriode() : TGUID());
    ib.ParamByName(QStringLiteral("catstock"))->SetAsGuid(infoparams ? infoparams->CatStock() : TGUID());
    ib.ParamByName(QStringLiteral("mag"))->SetAsGuid(Amag);
    ib.ParamByName(QStringLiteral("codeart"))->SetAsGuid(Acodeart);
    ib.ParamByName(QStringLiteral("codemark"))->SetAsGuid(acodeMark);
    ib.ParamByName(QStringLiteral("codelot"))->SetAsGuid(AcodeLot);
    LierDateStock(*ib.ParamByName(QStringLiteral("datefin")));
    ib.ParamByName(QStringLiteral("codelistfact"))->SetAsGuid(AcodeListfact);
    ib.ParamByName(QStringLiteral("typedoc"))->SetAsInteger(AtypeDoc);
    ib.Execute();
    // Quantities are divided and unit prices multiplied, which leaves the stock's value unchanged.
    // With d = 12, a stock of 120 at 5 becomes 10 at 60: 600 both ways.
    Astfinal = ib.AsFloat64(0) / d;
    Acump = ib.AsFloat64(1) * d;
    AprixAchat = ib.AsFloat64(2) * d;
    AcoutAchat = ib.AsFloat64(3) * d;
    ib.Close();
}

// Works in three steps: a first scan lists the stockable lines as JSON, one statement computes
// their figures, and a second scan writes them back. Lines and figures are matched by rank alone,
// so both scans must visit the same lines in the same order.
void TKvModuleListFacture::calculStocksVert() {
    TKvPgDataSet &ds = *Flistfacture;
    const int32_t kind = TypeCategorie();
    if (!ds.Active() || ds.RecordCount() == 0 || !KindInSet(TKindSet::Stock, kind) || !infoparams ||
        infoparams->CatStock().IsEmpty())
        return;
    const bool stockMag = KindStockMagasin(kind);
    const bool transfert = ListeTransfert(FtypeListfact);
    const bool cump = CatInfo()->CanShowCump();
    const bool precedent = !FPeriodePrecStock.IsEmpty();
    TContexteCalcul ctx = Contexte();
    // The margin of an HT kind follows the new costs (nothing to do where margins are not shown).
    const bool marge = KindInSet(TKindSet::Montant, kind) && ctx.Categorie.CanShowMarges();
    TLigneChamps champs(ds);
    const TChampsStock f(ds);

    // Every stockable line's figures in one statement (all lines, all stores): a round trip a line
    // and a store would cost a large document more than its whole save.
    auto cle = [](const TGUID &g) {
        // An empty identifier becomes a bare JSON null; a real one is quoted text.
        return g.IsEmpty() ? QStringLiteral("null") : QLatin1Char('"') + GuidToText(g) + QLatin1Char('"');
    };
    QString lignes = QStringLiteral("[");
    int n = 0;
    ScanRecords([&] {
        if (!EstStockable(f.typeart->AsInteger()))
            return;
        // n counts the stockable lines, not all lines: it places the commas here, and later sizes
        // the result table and bounds the ranks.
        if (n++ > 0)
            lignes += QLatin1Char(',');
        lignes += QStringLiteral("{\"art\":%1,\"marque\":%2,\"lot\":%3,\"ligne\":%4}")
                      .arg(cle(f.codeart->AsGuid()), cle(f.codemark->AsGuid()), cle(f.lot->AsGuid()),
                           cle(f.id->AsGuid()));
    });
    // With no stockable line there is nothing to ask the server.
    if (n == 0)
        return;
    lignes += QLatin1Char(']');
    auto q = TKvPgSql::CreateRead(kStockLignes, true);
    q->ParamByName(QStringLiteral("catstock"))->SetAsGuid(infoparams->CatStock());
    LierDateStock(*q->ParamByName(QStringLiteral("datefin")));
    q->ParamByName(QStringLiteral("mag"))->SetAsGuid(Fmag);
    q->ParamByName(QStringLiteral("magdest"))->SetAsGuid(FmagDest);
    q->ParamByName(QStringLiteral("periodeprec"))->SetAsGuid(FPeriodePrecStock);
    q->ParamByName(QStringLiteral("lignes"))->SetJsonb(lignes);
    q->ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(infoparams->CodePeriode());
    q->Execute();
    struct TFigures {
        double stock = 0, stockmag = 0, stockmagdest = 0, cump = 0, puachat = 0, cuachat = 0, stockprec = 0,
               valeurprec = 0;
    };
    // Starts at zero, so a line for which the server returns no row gets zero figures rather than
    // keeping old ones.
    std::vector<TFigures> figures(static_cast<size_t>(n));
    for (; !q->Eof(); q->Next()) {
        // Rank 1 goes to index 0. The rows may come in any order, and a rank outside 1 to n is
        // ignored instead of writing past the table.
        const int rang = q->AsInt32(0);
        if (rang < 1 || rang > n)
            continue;
        figures[size_t(rang - 1)] = {q->AsFloat64(1), q->AsFloat64(2), q->AsFloat64(3), q->AsFloat64(4),
                                     q->AsFloat64(5), q->AsFloat64(6), q->AsFloat64(7), q->AsFloat64(8)};
    }
    q->Close();

    // Advances on stockable lines only. For lines A (stockable), B (not) and C (stockable), the
    // ranks are A = 1 and C = 2, so C must read figures[1] although it is the third record.
    size_t i = 0;
    ScanRecords(true, [&] {
        if (!EstStockable(f.typeart->AsInteger()) || i >= figures.size())
            return;
        const TFigures &r = figures[i++];
        // in the packing unit of the document
        const double d = DiviseurEmballage();
        if (stockMag) {
            Poser(f.stockmag, r.stockmag / d);
            if (transfert)
                Poser(f.stockmagdest, r.stockmagdest / d);
        }
        Poser(f.stock, r.stock / d);
        Poser(f.cump, r.cump * d);
        // The average cost above is written in any case; the cost price, the purchase price and
        // the margin depend on this right.
        if (cump) {
            Poser(f.cuachat, r.cuachat * d);
            Poser(f.puachat, r.puachat * d);
            if (marge) {
                // Read only after the new costs are in the fields, because the margin is computed
                // from them. The untouched copy lets Ecrire compare the line before and after.
                TLigneCalcul L = champs.Lire();
                const TLigneCalcul avant = L;
                std::vector<TLigneCalcul> aucune;
                TCalculDocument(ctx, aucune).ActualiseMarge(L);
                champs.Ecrire(avant, L);
            }
        }
        if (precedent) {
            // The previous stock is a quantity and is converted; the previous value is a total
            // amount and is not. With d = 12, previous stock 24 and value 100, quantity 5 and a
            // converted cost of 60: stockprec = 2, stockdiff = 3, valeurdiff = 5 * 60 - 100 = 200.
            // The cost is read back from the field set above, already per packing unit.
            const double stockprec = r.stockprec / d;
            const double quantite = f.quantite->AsFloat();
            Poser(f.stockprec, stockprec);
            Poser(f.valeurprec, r.valeurprec);
            Poser(f.stockdiff, quantite - stockprec);
            Poser(f.valeurdiff, quantite * f.cump->AsFloat() - r.valeurprec);
        }
    });
}

// Fills the current record only, with one query per store, where calculStocksVert handles the
// whole list. The record's article type and packing quantities must be set beforehand, as both are
// read from it.
void TKvModuleListFacture::LireStockNouvelleLigne(const TGUID &Acodeart, const TGUID &acodeMark,
                                                  const TGUID &AcodeLot) {
    TKvPgDataSet &ds = *Flistfacture;
    const int32_t kind = TypeCategorie();
    double stock = 0, stockmag = 0, stockmagdest = 0, cump = 0, puachat = 0, cuachat = 0, stockprec = 0,
           valeurprec = 0;
    if (KindInSet(TKindSet::Stock, kind) && infoparams && !infoparams->CatStock().IsEmpty() &&
        EstStockable(ds.FieldByName(QStringLiteral("typeart"))->AsInteger())) {
        auto ib = TKvPgSql::CreateRead(kStock, true);
        // Receive the costs of the single-store reads, which are dropped: the line's costs come
        // from the all-stores read below.
        double cu = 0, pa = 0, ca = 0;
        if (KindStockMagasin(kind)) {
            Getstockmag(*ib, Fmag, Acodeart, acodeMark, AcodeLot, TGUID(), 0, stockmag, cu, pa, ca);
            if (ListeTransfert(FtypeListfact))
                Getstockmag(*ib, FmagDest, Acodeart, acodeMark, AcodeLot, TGUID(), 0, stockmagdest, cu, pa,
                            ca);
        }
        // The empty store identifier asks for the stock of all stores.
        Getstockmag(*ib, TGUID(), Acodeart, acodeMark, AcodeLot, TGUID(), 0, stock, cump, puachat, cuachat);
        if (!FPeriodePrecStock.IsEmpty()) {
            auto prec = TKvPgSql::CreateRead(kStockPrec, true);
            // Here the period is the previous one, not the document's own as in LireStock.
            prec->ParamByName(QStringLiteral("codeperiode"))->SetAsGuid(FPeriodePrecStock);
            prec->ParamByName(QStringLiteral("catstock"))->SetAsGuid(infoparams->CatStock());
            prec->ParamByName(QStringLiteral("codeart"))->SetAsGuid(Acodeart);
            prec->ParamByName(QStringLiteral("codemark"))->SetAsGuid(acodeMark);
            prec->ParamByName(QStringLiteral("codelot"))->SetAsGuid(AcodeLot);
            prec->Execute();
            stockprec = prec->AsFloat64(0) / DiviseurEmballage();
            valeurprec = prec->AsFloat64(1);
        }
    }
    const std::pair<const char *, double> valeurs[] = {
        {"stock", stock},         {"stockmag", stockmag},    {"stockmagdest", stockmagdest},
        {"cump", cump},           {"puachat", puachat},      {"cuachat", cuachat},
        {"stockprec", stockprec}, {"valeurprec", valeurprec}};
    // Written even when nothing was read, so a line changed to a non-stockable article shows zeros
    // and not the former article's figures.
    for (const auto &[nom, v] : valeurs)
        ds.FieldByName(QString::fromLatin1(nom))->SetAsFloat(v);
}

// Needs the document's group links: the totals come from the other documents of the group, and the
// line's own quantity is added to the ordered or the delivered side according to the kind.
void TKvModuleListFacture::calculComLivraisonVert() {
    TKvPgDataSet &ds = *Flistfacture;
    if (!ds.Active() || ds.RecordCount() == 0 || !infoparams || infoparams->CatBCommand().IsEmpty())
        return;
    const int32_t typeDoc = TypeDoc();
    // Chooses the link type searched: 3 for these document types, 14 for the others.
    const bool vente = typeDoc == 1 || typeDoc == 2 || typeDoc == 29;
    auto q = TKvPgSql::CreateRead(SqlComLivraison(vente ? 3 : 14), true);
    // Period and document are bound once and hold for the whole scan; only the article changes
    // from line to line.
    q->ParamByName(QStringLiteral("CODEPERIODE"))->SetAsGuid(infoparams->CodePeriode());
    q->ParamByName(QStringLiteral("CODEFACT"))->SetAsGuid(infoparams->Id());
    const int32_t kind = TypeCategorie();
    const bool commande = kind == 29 || kind == 30;
    const TChampsStock f(ds);
    ScanRecords(true, [&] {
        q->ParamByName(QStringLiteral("CODEART"))->SetAsGuid(f.codeart->AsGuid());
        q->Execute();
        // No row means no linked document holds the article, which counts as 0. Columns 0 and 1
        // are the group and the article.
        const double c = q->Eof() ? 0 : q->AsFloat64(2);
        const double l = q->Eof() ? 0 : q->AsFloat64(3);
        q->Close();
        const double quantite = f.quantite->AsFloat();
        Poser(f.qcomold, c);
        Poser(f.qlivold, l);
        // This document is the order, so its quantity adds to the ordered side. With c = 10, l = 4
        // and quantity 5: ordered 15, delivered 4, remaining 11.
        if (commande) {
            Poser(f.quntcomm, c + quantite);
            Poser(f.quntlivree, l);
            Poser(f.quntrest, c + quantite - l);
        } else {
            // This document delivers, so its quantity adds to the delivered side. With c = 10, l =
            // 4 and quantity 5: ordered 10, delivered 9, remaining 1. A quantity of 8 gives -2:
            // the remainder goes negative when more is delivered than ordered.
            const double livree = quantite + l;
            Poser(f.quntcomm, c);
            Poser(f.quntlivree, livree);
            Poser(f.quntrest, c - livree);
        }
    });
}
